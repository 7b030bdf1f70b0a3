// The layer map (cmake/Layers.cmake, docs/ARCHITECTURE.md), checked on the sources: every
// #include line of every source file must point at a folder its own folder may depend
// on, wherever a relative name lands; project headers are named in quotes; every
// angle-bracket header belongs to a known family allowed in that folder, and
// operating-system headers appear only in the platform stand-ins, tests and tools.
// The build refuses what it can on its own (tests/layers/BuildProbes.cmake).

#include "layertable.h"

#include <QTemporaryDir>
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

// The map itself lives in cmake/Layers.cmake, which also builds each library's include
// view from it; the build writes it out for this test.
const std::vector<Layer>& Layers()
{
    static const std::vector<Layer> layers = {FZ_LAYER_TABLE};
    return layers;
}

const Layer* LayerOf(const std::string& path)
{
    const Layer* best = nullptr;
    for (const Layer& l : Layers())
        if (path.rfind(l.folder, 0) == 0 && (!best || l.folder.size() > best->folder.size()))
            best = &l;
    return best;
}

bool Under(const std::string& file, const std::vector<std::string>& folders)
{
    return std::any_of(folders.begin(), folders.end(), [&](const std::string& f) { return file.rfind(f, 0) == 0; });
}

bool StartsWith(const std::string& h, const char* prefix)
{
    return h.rfind(prefix, 0) == 0;
}

bool OneOf(const std::string& h, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return h == n; });
}

bool IsCppLibrary(const std::string& h)
{
    return OneOf(h,
                 {"algorithm",
                  "any",
                  "array",
                  "atomic",
                  "barrier",
                  "bit",
                  "bitset",
                  "cassert",
                  "cctype",
                  "cerrno",
                  "cfenv",
                  "cfloat",
                  "charconv",
                  "chrono",
                  "cinttypes",
                  "climits",
                  "clocale",
                  "cmath",
                  "codecvt",
                  "compare",
                  "complex",
                  "concepts",
                  "condition_variable",
                  "coroutine",
                  "csetjmp",
                  "csignal",
                  "cstdarg",
                  "cstddef",
                  "cstdint",
                  "cstdio",
                  "cstdlib",
                  "cstring",
                  "ctime",
                  "cuchar",
                  "cwchar",
                  "cwctype",
                  "deque",
                  "exception",
                  "execution",
                  "filesystem",
                  "format",
                  "forward_list",
                  "fstream",
                  "functional",
                  "future",
                  "initializer_list",
                  "iomanip",
                  "ios",
                  "iosfwd",
                  "iostream",
                  "istream",
                  "iterator",
                  "latch",
                  "limits",
                  "list",
                  "locale",
                  "map",
                  "memory",
                  "memory_resource",
                  "mutex",
                  "new",
                  "numbers",
                  "numeric",
                  "optional",
                  "ostream",
                  "queue",
                  "random",
                  "ranges",
                  "ratio",
                  "regex",
                  "scoped_allocator",
                  "semaphore",
                  "set",
                  "shared_mutex",
                  "source_location",
                  "span",
                  "sstream",
                  "stack",
                  "stdexcept",
                  "stop_token",
                  "streambuf",
                  "string",
                  "string_view",
                  "syncstream",
                  "system_error",
                  "thread",
                  "tuple",
                  "type_traits",
                  "typeindex",
                  "typeinfo",
                  "unordered_map",
                  "unordered_set",
                  "utility",
                  "valarray",
                  "variant",
                  "vector",
                  "version"});
}

// The ISO C headers.
bool IsCLibrary(const std::string& h)
{
    return OneOf(h, {"assert.h",   "complex.h",  "ctype.h",  "errno.h",       "fenv.h",    "float.h",
                     "inttypes.h", "iso646.h",   "limits.h", "locale.h",      "math.h",    "setjmp.h",
                     "signal.h",   "stdalign.h", "stdarg.h", "stdatomic.h",   "stdbool.h", "stddef.h",
                     "stdint.h",   "stdio.h",    "stdlib.h", "stdnoreturn.h", "string.h",  "tgmath.h",
                     "threads.h",  "time.h",     "uchar.h",  "wchar.h",       "wctype.h"});
}

// Headers that talk to the operating system directly (POSIX, Linux, the GNU C library's own).
bool IsSystemHeader(const std::string& h)
{
    return OneOf(h, {"unistd.h",   "fcntl.h",    "dlfcn.h",  "dirent.h",    "pwd.h",     "grp.h",
                     "poll.h",     "pthread.h",  "malloc.h", "link.h",      "elf.h",     "iconv.h",
                     "langinfo.h", "libgen.h",   "glob.h",   "fnmatch.h",   "spawn.h",   "syslog.h",
                     "termios.h",  "utime.h",    "sched.h",  "semaphore.h", "strings.h", "netdb.h",
                     "ifaddrs.h",  "execinfo.h", "endian.h", "byteswap.h",  "err.h",     "wordexp.h"})
        || StartsWith(h, "sys/") || StartsWith(h, "netinet/") || StartsWith(h, "arpa/") || StartsWith(h, "linux/");
}

bool IsQt(const std::string& h)
{
    static const std::regex re(R"(Q[A-Za-z0-9]+|Qt[A-Za-z]+/Q[A-Za-z0-9]+)");
    return std::regex_match(h, re);
}

// Every family of outside headers, and where it may be included. The contracts and the
// module kit build without any library of the program (abi compiles without
// Qt; modules link nothing), so only the standard libraries reach them.
struct Family
{
    const char* name;
    bool (*matches)(const std::string&);
    std::vector<std::string> onlyIn; // empty: anywhere but the contracts and the kit
};

const std::vector<std::string> kStandalone = {"abi/", "sdk/"};

const std::vector<Family>& Families()
{
    static const std::vector<Family> families = {
        {"the C++ standard library", IsCppLibrary, {""}},
        {"the C library", IsCLibrary, {""}},
        // Only the platform stand-ins call the system; tests, tools and the kit may too.
        {"the operating system", IsSystemHeader, {"platform/os/", "tests/", "bench/", "fuzz/", "sdk/", "samples/"}},
        {"Qt", IsQt, {}},
        {"libxml2", [](const std::string& h) { return StartsWith(h, "libxml/"); }, {}},
        {"zlib",
         [](const std::string& h) {
             return OneOf(h, {"zlib.h", "zconf.h"});
         },
         {}},
        {"libcurl", [](const std::string& h) { return StartsWith(h, "curl/"); }, {}},
        {"OpenSSL", [](const std::string& h) { return StartsWith(h, "openssl/"); }, {}},
        {"libjpeg",
         [](const std::string& h) {
             return OneOf(h, {"jpeglib.h", "jerror.h", "jconfig.h"});
         },
         {}},
        {"libarchive",
         [](const std::string& h) {
             return OneOf(h, {"archive.h", "archive_entry.h"});
         },
         {}},
        {"GoogleTest",
         [](const std::string& h) { return StartsWith(h, "gtest/") || StartsWith(h, "gmock/"); },
         {"tests/"}},
        {"Google Benchmark", [](const std::string& h) { return StartsWith(h, "benchmark/"); }, {"bench/"}},
        {"glib", [](const std::string& h) { return h == "glib.h" || StartsWith(h, "glib/"); }, {"bench/"}},
        {"muparser", [](const std::string& h) { return StartsWith(h, "muParser"); }, {"bench/"}},
        // The outside probe talks to the X server as the program's user would see it.
        {"Xlib and its extensions", [](const std::string& h) { return StartsWith(h, "X11/"); }, {"bench/"}},
    };
    return families;
}

const Family* FamilyOf(const std::string& h)
{
    for (const Family& f : Families())
        if (f.matches(h))
            return &f;
    return nullptr;
}

// Files that still call the operating system outside the stand-ins; the list only shrinks.
const std::set<std::string> kKnownSystemHeaderUsers = {
    "core/ui/shellutils.cpp", // malloc_trim
};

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

// The problems of one angle-bracket include: project headers are named in quotes, and
// every outside header belongs to a family allowed where the file is.
std::string CheckOutside(const std::string& file, const std::string& header)
{
    if (LayerOf(header))
        return "<" + header + "> is a project header: include it in quotes";
    const Family* family = FamilyOf(header);
    if (!family)
        return "<" + header + "> belongs to no known family of headers";
    const bool allowed = family->onlyIn.empty() ? !Under(file, kStandalone) : Under(file, family->onlyIn);
    if (!allowed && !(family->matches == IsSystemHeader && kKnownSystemHeaderUsers.count(file)))
        return "<" + header + "> (" + family->name + ") may not be included here";
    return {};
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
            if (std::string problem = CheckOutside(file, inc.target); !problem.empty())
                problems.push_back(where + problem);
            continue;
        }
        // A quoted name is looked up next to the file first; what it finds there is
        // checked like any other path. Only the file's own folder is reached that way:
        // another layer is named from the source root, as its include view names it.
        std::string target = inc.target;
        const fs::path beside = fs::path(file).parent_path() / inc.target;
        if (fs::exists(root / beside)) {
            target = beside.lexically_normal().generic_string();
            if (target.rfind("../", 0) == 0 || target == "..") {
                problems.push_back(where + "\"" + inc.target + "\" climbs out of the source tree");
                continue;
            }
            if (LayerOf(target) != layer && inc.target.find("..") != std::string::npos) {
                problems.push_back(where + "\"" + inc.target + "\" climbs out of " + layer->folder
                                   + ": name it from the source root");
                continue;
            }
        }
        const Layer* to = LayerOf(target);
        if (!to || to == layer || target.rfind(layer->folder, 0) == 0)
            continue;
        if (!Under(target, layer->mayInclude))
            problems.push_back(where + "\"" + inc.target + "\" crosses the layer map (" + layer->folder
                               + " may not include " + to->folder + ")");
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

TEST(LayerMapTest, EveryFolderWithCodeHasALayer)
{
    // A new top folder joins the map (cmake/Layers.cmake) before it holds code.
    const fs::path root = FZ_SOURCE_DIR;
    std::set<std::string> unmapped;
    for (const std::string& file : SourceFiles(root))
        if (file.find('/') != std::string::npos && !LayerOf(file))
            unmapped.insert(file.substr(0, file.find('/')));
    EXPECT_TRUE(unmapped.empty()) << ::testing::PrintToString(unmapped);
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
    // A quoted name is first looked for beside the file, so the rows that climb with
    // "../" get a small tree of their own holding what they point at.
    struct Row
    {
        const char* name;
        std::string file;
        Include include;
        bool refused;
        bool existsBeside = false;
    };
    const Row rows[] = {
        {"subsystem reaches another's implementation", "model/x.cpp", {1, true, "modules/tecla3dll.h"}, true},
        {"subsystem uses a service interface", "model/x.cpp", {1, true, "interfaces/formmoduleadapter.h"}, false},
        {"subsystem uses the drawing layer", "print/x.cpp", {1, true, "render/x.h"}, false},
        {"drawing layer reaches the model", "render/x.cpp", {1, true, "model/x.h"}, true},
        {"registry lookup reaches the drawing layer", "lookup/x.cpp", {1, true, "render/x.h"}, true},
        {"runtime layer reaches a stand-in", "platform/runtime/x.cpp", {1, true, "platform/os/fileio.h"}, true},
        {"stand-in uses the runtime layer", "platform/os/x.cpp", {1, true, "platform/runtime/text.h"}, false},
        {"core reaches the model", "core/x.cpp", {1, true, "model/x.h"}, true},
        // Core sits below the service interfaces; it reaches the binary contracts only.
        {"core reaches a service interface", "core/ini/x.h", {1, true, "interfaces/inidatabase.h"}, true},
        {"core uses a binary contract", "core/x.h", {1, true, "abi/iinterface.h"}, false},
        {"a service interface names a core type", "interfaces/x.h", {1, true, "core/ini/x.h"}, false},
        // The views sit above the form model and reach the engine and the store only
        // through interfaces/.
        {"printing wraps the form model", "print/x.cpp", {1, true, "model/older/x.h"}, false},
        {"the page editor uses the newer model", "editor/x.cpp", {1, true, "model/newer/x.h"}, false},
        {"printing uses a service interface", "print/x.cpp", {1, true, "interfaces/enginedocument.h"}, false},
        {"printing reaches the engine", "print/x.cpp", {1, true, "calc/x.h"}, true},
        {"printing reaches the store", "print/x.cpp", {1, true, "store/x.h"}, true},
        {"the page editor reaches the engine", "editor/x.cpp", {1, true, "calc/x.h"}, true},
        {"the page editor reaches the store", "editor/x.cpp", {1, true, "store/x.h"}, true},
        {"the page editor reaches the module layer", "editor/x.cpp", {1, true, "modules/x.h"}, true},
        {"the form model reaches printing", "model/x.cpp", {1, true, "print/x.h"}, true},
        {"the application reaches the engine and the store", "app/x.cpp", {1, true, "calc/x.h"}, false},
        {"contract reaches the runtime layer", "abi/x.h", {1, true, "platform/runtime/text.h"}, true},
        {"kit reaches core", "sdk/modulekit/x.h", {1, true, "core/base/types.h"}, true},
        {"the application puts things together", "app/x.cpp", {1, true, "model/x.h"}, false},
        {"the form model draws through the drawing layer", "model/x.cpp", {1, true, "render/canvas/canvas.h"}, false},
        {"the drawing layer reaches the form model", "render/x.cpp", {1, true, "model/x.h"}, true},
        {"the drawing layer reaches the module layer", "render/x.cpp", {1, true, "modules/x.h"}, true},
        {"the registry lookup draws", "lookup/x.cpp", {1, true, "render/canvas/canvas.h"}, true},
        // Quoted names that climb with "../" count where they land.
        {"climbs into another subsystem", "model/newer/x.cpp", {1, true, "../../modules/y.h"}, true, true},
        {"climbs into an allowed folder", "model/newer/x.cpp", {1, true, "../../core/y.h"}, true, true},
        {"climbs within its own folder", "core/lists/x.cpp", {1, true, "../ini/y_p.h"}, false, true},
        {"climbs within the tests", "tests/roundtrip/x.h", {1, true, "../modules/y.h"}, false, true},
        {"climbs out of the tree", "core/x.cpp", {1, true, "../../y.h"}, true, true},
        {"header beside the file", "core/lists/x.cpp", {1, true, "y.h"}, false, true},
        {"header of its own folder from the root", "core/lists/x.cpp", {1, true, "core/ini/y.h"}, false},
        // Project headers are named in quotes; outside headers come from known families.
        {"project header in angle brackets", "model/x.cpp", {1, false, "core/startup.h"}, true},
        {"test header in angle brackets", "tests/x.cpp", {1, false, "tests/support/testkit.h"}, true},
        {"unknown outside header", "core/x.cpp", {1, false, "boost/any.hpp"}, true},
        {"standard header", "abi/x.h", {1, false, "cstdint"}, false},
        {"C header", "platform/runtime/x.cpp", {1, false, "locale.h"}, false},
        {"Qt header", "model/x.cpp", {1, false, "QPainter"}, false},
        {"Qt header in a contract", "abi/x.h", {1, false, "QString"}, true},
        {"library header in the kit", "sdk/modulekit/x.cpp", {1, false, "zlib.h"}, true},
        {"system header in core", "core/x.cpp", {1, false, "unistd.h"}, true},
        {"thread header outside the stand-ins", "lookup/x.cpp", {1, false, "pthread.h"}, true},
        {"system header in a stand-in", "platform/os/x.cpp", {1, false, "sys/stat.h"}, false},
        {"system header in a test", "tests/x.cpp", {1, false, "poll.h"}, false},
        {"test framework in a library", "core/x.cpp", {1, false, "gtest/gtest.h"}, true},
        {"benchmark library in a test", "tests/x.cpp", {1, false, "benchmark/benchmark.h"}, true},
        {"glib in a benchmark", "bench/x.cpp", {1, false, "glib.h"}, false},
        {"Xlib in a benchmark", "bench/outside/x.cpp", {1, false, "X11/Xlib.h"}, false},
        {"Xlib in the windows", "app/x.cpp", {1, false, "X11/Xlib.h"}, true},
    };
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const fs::path root = fs::path(scratch.path().toStdString()) / "a" / "src";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        fs::remove_all(root.parent_path());
        fs::create_directories((root / r.file).parent_path());
        std::ofstream(root / r.file).put('\n');
        if (r.existsBeside) {
            const fs::path target = (root / fs::path(r.file).parent_path() / r.include.target).lexically_normal();
            fs::create_directories(target.parent_path());
            std::ofstream(target).put('\n');
        }
        EXPECT_EQ(!Check(r.file, {r.include}, root).empty(), r.refused);
    }
}

} // namespace
