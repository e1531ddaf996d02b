// The ImportGeoTiff application: one running copy, the start-up checks,
// the launch options (r store folder, h help file, m monitor), the two
// folders it remembers, the component apartment of the window thread, the
// lat/lon formatter database brought in line with the chart plotter, GDAL
// set up for the whole run, and the GeoTIFF wizard as its modeless main
// window; an error escaping start-up or the message loop is shown in the
// error dialog and ends the program.
#pragma once

#include <qvxui/ImporterApp.h>

#include <memory>
#include <string>

namespace geotiff {
class CBriselLatLonFormatterDB;
}
namespace rasui {
class CImportGeoTiff_WizSheet;
}

class CImportGeoTiff : public qvxui::CImporterApp {
public:
    // The named folders: the images and the store.
    static constexpr int kImageFolderIndex = 0;
    static constexpr int kStoreFolderIndex = 1;

    // GDAL set up for the program's data folder while it lives.
    class CInitGDAL {
    public:
        CInitGDAL();
        ~CInitGDAL();
        CInitGDAL(const CInitGDAL&) = delete;
        CInitGDAL& operator=(const CInitGDAL&) = delete;
    };

    CImportGeoTiff();
    ~CImportGeoTiff() override;

    // Registers the two named folders: the images (per user, default the
    // first optical drive) and the store (default the run's store folder).
    static void RegisterNamedFolders(const std::wstring& storeFolder);
    // The store folder of a run: the option's folder (ending in its
    // separator), else the current folder.
    static std::wstring StoreFolderOf(const std::wstring& option);

    rasui::CImportGeoTiff_WizSheet* GetWizard() const { return m_wizard; }
    const std::shared_ptr<geotiff::CBriselLatLonFormatterDB>& GetFormatterDatabase() const { return m_database; }
    // Makes the wizard; a test may throw here to see the error path.
    virtual rasui::CImportGeoTiff_WizSheet* MakeWizard(const std::wstring& storeFolder);

    int OnExit() override;

protected:
    // The program's icon under its two numbers.
    void RegisterResources() override;
    bool InitInstance() override;

private:
    rasui::CImportGeoTiff_WizSheet* m_wizard = nullptr;
    std::shared_ptr<geotiff::CBriselLatLonFormatterDB> m_database;
    std::shared_ptr<CInitGDAL> m_gdal;
    bool m_apartment = false;
};
