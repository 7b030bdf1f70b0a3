// The layer map of docs/ARCHITECTURE.md, checked on the sources: every #include line of
// every source file must point at a folder its own folder may depend on, and
// operating-system headers appear only in the platform stand-ins.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A layer is named by the longest folder prefix that matches a file's path.
struct Layer
{
    std::string folder;
    std::vector<std::string> mayInclude; // folders (prefixes) besides its own
};

const std::vector<std::string> kFoundation = {"interfaces/abi/", "platform/runtime/", "platform/os/", "core/",
                                              "interfaces/"};

std::vector<std::string> Foundation()
{
    return kFoundation;
}

std::vector<std::string> WithRender()
{
    std::vector<std::string> layers = Foundation();
    layers.push_back("render/");
    return layers;
}

std::vector<std::string> Everything()
{
    return {"interfaces/", "platform/", "core/",  "render/", "model/", "modules/", "lookup/",
            "calc/",       "store/",    "print/", "editor/", "app/",   "sdk/",     "samples/"};
}

std::vector<std::string> WithTests()
{
    std::vector<std::string> all = Everything();
    all.push_back("tests/");
    return all;
}

const std::vector<Layer>& Layers()
{
    static const std::vector<Layer> layers = {
        // Binary contracts: themselves only.
        {"interfaces/abi/", {}},
        // The runtime layer sits on the contracts; the stand-ins on the runtime layer.
        {"platform/runtime/", {"interfaces/abi/"}},
        {"platform/os/", {"interfaces/abi/", "platform/runtime/"}},
        // Core may implement service interfaces declared in interfaces/.
        {"core/", {"interfaces/abi/", "platform/runtime/", "platform/os/", "interfaces/"}},
        // Service interfaces are written in the foundation's types.
        {"interfaces/", {"interfaces/abi/", "platform/runtime/", "platform/os/", "core/"}},
        // The drawing layer sits on the foundation.
        {"render/", Foundation()},
        // Subsystems reach each other only through interfaces/; the ones that draw
        // draw through render/.
        {"model/", WithRender()},
        {"modules/", WithRender()},
        {"lookup/", Foundation()},
        {"calc/", Foundation()},
        {"store/", Foundation()},
        {"print/", WithRender()},
        {"editor/", WithRender()},
        // The application puts the subsystems together.
        {"app/", Everything()},
        // The kit third parties build modules with: the contracts only.
        {"sdk/", {"interfaces/abi/"}},
        {"samples/", Everything()},
        {"tests/", Everything()},
        // Benchmarks and fuzz targets may reuse the tests' servers and fakes.
        {"bench/", WithTests()},
        {"fuzz/", WithTests()},
    };
    return layers;
}

// Headers that talk to the operating system directly.
bool IsSystemHeader(const std::string& h)
{
    return h == "fcntl.h" || h == "unistd.h" || h == "dlfcn.h" || h.rfind("sys/", 0) == 0;
}

// Folders where such headers belong (the stand-ins), or that are not part of the program.
bool MaySystemHeaders(const std::string& file)
{
    for (const char* p : {"platform/os/", "tests/", "bench/", "fuzz/", "sdk/", "samples/"})
        if (file.rfind(p, 0) == 0)
            return true;
    return false;
}

// Files that still call the operating system outside the stand-ins; the list only shrinks.
const std::set<std::string> kKnownSystemHeaderUsers = {};

const Layer* LayerOf(const std::string& path)
{
    const Layer* best = nullptr;
    for (const Layer& l : Layers())
        if (path.rfind(l.folder, 0) == 0 && (!best || l.folder.size() > best->folder.size()))
            best = &l;
    return best;
}

struct Include
{
    int line;
    bool quoted;
    std::string target;
};

std::vector<Include> ReadIncludes(const fs::path& file)
{
    static const std::regex re(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> result;
    std::ifstream in(file);
    std::string text;
    int n = 0;
    while (std::getline(in, text)) {
        ++n;
        std::smatch m;
        if (std::regex_search(text, m, re))
            result.push_back({n, m[1] == "\"", m[2]});
    }
    return result;
}

std::vector<std::string> SourceFiles(const fs::path& root)
{
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name.rfind("build", 0) == 0 || name.front() == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (it->is_regular_file() && (ext == ".h" || ext == ".cpp"))
            files.push_back(fs::relative(it->path(), root).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The problems of one file against the map; empty when it keeps to it.
std::vector<std::string> Check(const std::string& file, const std::vector<Include>& includes, const fs::path& root)
{
    std::vector<std::string> problems;
    const Layer* layer = LayerOf(file);
    if (!layer)
        return problems; // top-level build helpers and the like
    for (const Include& inc : includes) {
        const std::string where = file + ":" + std::to_string(inc.line) + ": ";
        if (!inc.quoted) {
            if (IsSystemHeader(inc.target) && !MaySystemHeaders(file) && !kKnownSystemHeaderUsers.count(file))
                problems.push_back(where + "<" + inc.target + "> outside platform/os");
            continue;
        }
        // A quoted name next to the file itself stays inside its folder.
        if (fs::exists(root / fs::path(file).parent_path() / inc.target))
            continue;
        const Layer* target = LayerOf(inc.target);
        if (!target)
            continue;
        if (target == layer || inc.target.rfind(layer->folder, 0) == 0)
            continue;
        const bool allowed = std::any_of(layer->mayInclude.begin(), layer->mayInclude.end(),
                                         [&](const std::string& f) { return inc.target.rfind(f, 0) == 0; });
        if (!allowed)
            problems.push_back(where + "\"" + inc.target + "\" crosses the layer map (" + layer->folder
                               + " may not include " + target->folder + ")");
    }
    return problems;
}

TEST(LayerMapTest, EveryIncludeKeepsToTheMap)
{
    const fs::path root = FZ_SOURCE_DIR;
    std::vector<std::string> problems;
    for (const std::string& file : SourceFiles(root)) {
        const auto found = Check(file, ReadIncludes(root / file), root);
        problems.insert(problems.end(), found.begin(), found.end());
    }
    std::ostringstream all;
    for (const std::string& p : problems)
        all << p << "\n";
    EXPECT_TRUE(problems.empty()) << all.str();
}

TEST(LayerMapTest, KnownExceptionsStillNeedTheirPlace)
{
    // An exception that no longer holds is taken off the list, so that it cannot come back.
    const fs::path root = FZ_SOURCE_DIR;
    for (const std::string& file : kKnownSystemHeaderUsers) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(fs::exists(root / file));
        const auto includes = ReadIncludes(root / file);
        EXPECT_TRUE(std::any_of(includes.begin(), includes.end(),
                                [](const Include& i) { return !i.quoted && IsSystemHeader(i.target); }));
    }
}

TEST(LayerMapTest, CatchesCrossingsOfEachKind)
{
    const fs::path root = FZ_SOURCE_DIR;
    struct Row
    {
        const char* name;
        std::string file;
        Include include;
        bool refused;
    };
    const Row rows[] = {
        {"subsystem reaches another's implementation", "model/x.cpp", {1, true, "modules/tecla3dll.h"}, true},
        {"subsystem uses a service interface", "model/x.cpp", {1, true, "interfaces/formmoduleadapter.h"}, false},
        {"runtime layer reaches a stand-in", "platform/runtime/x.cpp", {1, true, "platform/os/fileio.h"}, true},
        {"stand-in uses the runtime layer", "platform/os/x.cpp", {1, true, "platform/runtime/text.h"}, false},
        {"core reaches the model", "core/x.cpp", {1, true, "model/x.h"}, true},
        {"contract reaches the runtime layer", "interfaces/abi/x.h", {1, true, "platform/runtime/text.h"}, true},
        {"kit reaches core", "sdk/modulekit/x.h", {1, true, "core/base/types.h"}, true},
        {"system header in core", "core/x.cpp", {1, false, "unistd.h"}, true},
        {"system header in a stand-in", "platform/os/x.cpp", {1, false, "sys/stat.h"}, false},
        {"the application puts things together", "app/x.cpp", {1, true, "model/x.h"}, false},
        {"the form model draws through the drawing layer", "model/x.cpp", {1, true, "render/canvas/canvas.h"}, false},
        {"the drawing layer reaches the form model", "render/x.cpp", {1, true, "model/x.h"}, true},
        {"the drawing layer reaches the module layer", "render/x.cpp", {1, true, "modules/x.h"}, true},
        {"the registry lookup draws", "lookup/x.cpp", {1, true, "render/canvas/canvas.h"}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(!Check(r.file, {r.include}, root).empty(), r.refused);
    }
}

} // namespace
