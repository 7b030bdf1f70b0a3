#pragma once

namespace platform {

// Root of the design's class hierarchy: anything that a list, a tree or an owner
// keeps as "an object" derives from it, so that owners can free it through the base.
class TObject
{
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
};

} // namespace platform
