// A cell object reached through a base class (an edge of a face's run, a node
// of an edge) as the cell's own class. The exact type is checked first: the
// cross-cast it saves costs more than the rest of writing or walking such a
// reference on a cell of a million of them. Null when the object is null or
// not of that class.
#pragma once

#include <typeinfo>

namespace s57 {

template <class Exact, class Base>
Exact* AsCellClass(Base* object)
{
    if (!object)
        return nullptr;
    if (typeid(*object) == typeid(Exact))
        return static_cast<Exact*>(object);
    return dynamic_cast<Exact*>(object);
}

} // namespace s57
