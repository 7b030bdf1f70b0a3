// The form sections' one-line text and the module group paths: whatever is read
// (however deep or long) writes a text that reads back to itself, no deeper than the
// limit, in time linear in the text.
#include "fuzz_support.h"

#include "store/sections/formsection.h"

namespace {

using Section = platform::IntfPtr<store::TFormSection_ver1_0>;

int Depth(const store::TFormSection_ver1_0* s)
{
    // Walked with a list of its own: the depth is what is checked.
    int deepest = 0;
    std::vector<std::pair<const store::TFormSection_ver1_0*, int>> pending{{s, 0}};
    while (!pending.empty()) {
        const auto [section, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (int32_t i = 0; const store::TFormSection_ver1_0* child = section->GetSubSectionObject(i); ++i)
            pending.emplace_back(child, depth + 1);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QString text = fuzz::Text(data, size);

    Section root(core::New<store::TFormSection_ver1_0>());
    root->SetAsString(text);
    FUZZ_CHECK(Depth(root.Get()) <= store::kMaxSectionDepth);
    const QString written = root->AsString();
    FUZZ_CHECK(!written.contains(u'\r') && !written.contains(u'\n'));
    Section again(core::New<store::TFormSection_ver1_0>());
    again->SetAsString(written);
    FUZZ_CHECK(again->AsString() == written);

    // The same text as a module's group path.
    Section paths(core::New<store::TFormSection_ver1_0>());
    paths->AddSectionPath(text);
    FUZZ_CHECK(Depth(paths.Get()) <= store::kMaxSectionDepth);
    Section reread(core::New<store::TFormSection_ver1_0>());
    reread->SetAsString(paths->AsString());
    FUZZ_CHECK(reread->AsString() == paths->AsString());
    return 0;
}
