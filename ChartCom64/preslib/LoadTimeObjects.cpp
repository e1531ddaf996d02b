/*
 * Sets up the shared tables, catalogues, empty objects and per-thread states in one fixed
 * sequence, by calling their accessors and recording each stage with Note. Most results are
 * discarded, as only the call matters; the display palette subject and the conditional procedure
 * index are kept as members. LoadTimeObjects() holds the single instance and runs the sequence on
 * its first call. RunIdleInterests() reaches the idle interests through it, so it too may trigger
 * the sequence.
 */
#include "preslib/LoadTimeObjects.h"

#include "senc/CategoryRules.h"
#include "preslib/StaticTables.h"
#include "senc/CellQuery.h"
#include "senc/ColourTokenTable.h"
#include "senc/SencIterator.h"

#include <dag/HorizontalDatumSevenTerm.h>
#include <env/ContextScope.h>
#include <env/SETranslator.h>
#include <geo/GeoArea_Parametric.h>
#include <geo/SpatialIndex2.h>
#include <pvc/Ellipsoid.h>
#include <pvc/GeomagneticModel.h>
#include <qvx/InterestSubject.h>
#include <qvx/Logger.h>
#include <qvx/PooledText.h>
#include <ras/CodeTables.h>
#include <s57/catalogue/AgencyTable.h>
#include <s57/catalogue/Catalogue.h>
#include <s57/model/Cell.h>
#include <s57/model/Feature.h>
#include <s57/model/Vector_Areas.h>
#include <s57/model/Vector_Edge.h>
#include <s57/model/Vector_Point.h>
#include <s57/model/Vector_Sounding.h>

namespace s57 {

CLoadTimeObjects::CLoadTimeObjects()
{
  // The tables first: the objects below may read them.
  (void)RouteCheckCategoryRules();
  (void)ProcedureValueLists();
  (void)LightColourCodes();
  (void)geo::SpreadBitsTable();
  (void)SpreadBits7Table();
  (void)pvc::LonUnitsPerNauticalMile(0);
  Note(L"static tables");

  // A SENC's archives name these classes; referencing them keeps the units
  // that register them (schema 1) in the SDK.
  using RuntimeClassOf = const plat::mfc::CRuntimeClass* (*)();
  // A new class that is stored in a SENC's archives must be added here too, or nothing in this
  // list keeps its unit linked.
  static constexpr RuntimeClassOf kSerialClasses[] = {
      &CCell::RuntimeClass,          &CFeature_Area::RuntimeClass,  &CFeature_Line::RuntimeClass,
      &CFeature_Point::RuntimeClass, &CFeature_Sounding::RuntimeClass, &CFeature_NoGeo::RuntimeClass,
      &CVector_Areas::RuntimeClass,  &CVector_Area::RuntimeClass,   &CVector_Edge::RuntimeClass,
      &CVector_Point::RuntimeClass,  &CVector_Sounding::RuntimeClass,
  };
  for (const auto runtimeClass : kSerialClasses) (void)runtimeClass();
  Note(L"run-time classes");

  m_displayPalette = std::make_unique<CInterestSubject_DisplayPalette_Dummy>();
  Note(L"display palette subject");
  (void)env::ThreadContextTrail();
  Note(L"context trails");
  (void)env::ThreadTranslators();
  Note(L"structured-exception state");
  (void)CTextPool::Instance();
  Note(L"text table");
  (void)qvx::CLogger::GlobalDestinationCount();
  Note(L"logger destinations");
  Note(L"idle interests");
  (void)dag::GetBuiltInDatums();
  Note(L"built-in datums");
  (void)pvc::CGeomagneticModel::Instance();
  Note(L"geomagnetic model");
  for (int table = 0; table < ras::kCodeTableCount; ++table) (void)ras::GetCodeTable(table);
  Note(L"raster code tables");
  (void)CAttribute::Catalogue();
  Note(L"attribute catalogue");
  (void)ColourTokenFromName(L"TRNSP");
  Note(L"colour token table");
  (void)CObjectClass::Catalogue();
  Note(L"object class catalogue");
  (void)GetAgencyTable();
  Note(L"producing-agency table");
  (void)CFeature_Point::NullFeature();
  Note(L"empty point feature");
  (void)CFeature_Area::EmptyAreas();
  (void)CVector_Point::NullPoint();
  (void)CVector_Sounding::EmptySounding();
  Note(L"empty vectors");
  (void)CNullFeatureIterator::Instance();
  Note(L"empty feature iterator");
  (void)CCellQuery::EmptyCellFilter();
  (void)CCellQuery::EmptyFeatureFilter();
  (void)CCellQuery::EmptyFeatureIdentifiers();
  (void)CCellQuery::EmptyObjectFilter();
  Note(L"empty filters");
  // No call goes with this note or the next; they only mark their place in the sequence.
  Note(L"draw object pool locks");
  Note(L"symbology generation lock");
  m_procedureIndex = BuildConditionalProcedureIndex();
  Note(L"conditional procedure index");
}

CLoadTimeObjects::~CLoadTimeObjects() = default;

CLoadTimeObjects& LoadTimeObjects()
{
  // Built on the first call, and by one thread only if several arrive together. The constructor
  // must not call this function, directly or through an accessor, since re-entering a static's
  // initialisation is undefined. If it throws, the next call runs the whole sequence again.
  static CLoadTimeObjects objects;
  return objects;
}

bool RunIdleInterests()
{
  // The first interest that returns true ends the round, and the next call starts from the front
  // again. An interest that keeps returning true therefore holds back those after it. False means
  // that each one was asked and none returned true.
  for (CIdleInterest* interest : LoadTimeObjects().IdleInterests())
    if (interest->OnIdle()) return true;
  return false;
}

} // namespace s57
