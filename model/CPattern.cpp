#include "CPattern.h"

#include "Archive.h"

namespace glimra::model {

const ClassInfo CCell::kClass{"CCell", 1, [] { return std::unique_ptr<CObject>(new CCell); }};
const ClassInfo CPattern::kClass{"CPattern", 1, [] { return std::unique_ptr<CObject>(new CPattern); }};

void CCell::serialize(Archive& ar)
{
    ar.io(column);
    ar.io(row);
}

void CPattern::serialize(Archive& ar)
{
    ar.io(name);
    ar.io(border);
    // The bounds travel as one raw block of four ints.
    for (auto& b : bounds)
        ar.io(b);
    ar.ioValueArray(cells);
}

} // namespace glimra::model
