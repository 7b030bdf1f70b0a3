# The layer map of docs/ARCHITECTURE.md: which source folders the code of each folder
# may include besides its own. It is the one copy of the map: the build gives every
# library an include view of exactly these folders (fz_layer_view), and the layer test
# (tests/layers) reads the same table from a header generated here, so the two cannot
# disagree. A folder named here that has no code yet is simply an empty place.
#
# A folder's own sub-folders are its own; naming a folder allows all of it
# ("platform" allows "platform/os" as well). The longest folder that matches a
# file's path is its layer.

set(FZ_LAYERS "")
# fz_layer(<folder> [<folder it may include>...])
macro(fz_layer folder)
  list(APPEND FZ_LAYERS ${folder})
  set(FZ_LAYER_MAY_${folder} ${ARGN})
endmacro()

# The folders of the program itself, and the foundation every subsystem stands on.
set(FZ_PROGRAM_FOLDERS abi interfaces platform core render model modules lookup calc store print editor app sdk samples)
set(FZ_FOUNDATION abi platform/runtime platform/os core interfaces)

# Binary contracts: themselves only.
fz_layer(abi)
# The runtime layer sits on the contracts; the stand-ins on the runtime layer.
fz_layer(platform/runtime abi)
fz_layer(platform/os abi platform/runtime)
# Core sits below the service interfaces: it reaches the binary contracts only, and
# an interface it implements is declared in core/ (interfaces/ names it from there).
fz_layer(core abi platform/runtime platform/os)
# Service interfaces are written in the foundation's types.
fz_layer(interfaces abi platform/runtime platform/os core)
# The drawing layer: canvas, scaler, SVG, fonts.
fz_layer(render ${FZ_FOUNDATION})
# Subsystems reach each other only through interfaces/; those that draw, through render/.
fz_layer(model ${FZ_FOUNDATION} render)
fz_layer(modules ${FZ_FOUNDATION} render)
fz_layer(lookup ${FZ_FOUNDATION})
fz_layer(calc ${FZ_FOUNDATION})
fz_layer(store ${FZ_FOUNDATION})
# The store's dialogs draw with Qt Widgets over the store.
fz_layer(store/dialogs ${FZ_FOUNDATION} store)
# The views sit above the form model: printing and the page editor wrap, subclass and
# show its classes. The engine and the store they reach only through interfaces/.
fz_layer(print ${FZ_FOUNDATION} render model)
fz_layer(editor ${FZ_FOUNDATION} render model)
# The application puts the subsystems together.
fz_layer(app ${FZ_PROGRAM_FOLDERS})
# The kit third parties build modules with: the contracts only.
fz_layer(sdk abi)
fz_layer(samples ${FZ_PROGRAM_FOLDERS})
fz_layer(tests ${FZ_PROGRAM_FOLDERS})
# Benchmarks and fuzz targets may reuse the tests' servers and fakes.
fz_layer(bench ${FZ_PROGRAM_FOLDERS} tests)
fz_layer(fuzz ${FZ_PROGRAM_FOLDERS} tests)

# fz_layer_view(<target> <folder>)
# Makes <folder>'s include view the target's only project include folder: a folder in
# the build tree holding links to the layer's own folder and the folders it may
# include, given with -iquote so that project headers are found only in double quotes.
# An #include of any other folder fails to compile.
function(fz_layer_view target folder)
  if(NOT folder IN_LIST FZ_LAYERS)
    message(FATAL_ERROR "${target}: the folder ${folder} is not in the layer map (cmake/Layers.cmake)")
  endif()
  string(REPLACE "/" "_" name ${folder})
  set(view ${CMAKE_BINARY_DIR}/layer_views/${name})
  get_property(made GLOBAL PROPERTY FZ_LAYER_VIEW_${name})
  if(NOT made)
    file(REMOVE_RECURSE ${view})
    file(MAKE_DIRECTORY ${view})
    # A folder inside another allowed one needs no link of its own.
    set(folders ${folder} ${FZ_LAYER_MAY_${folder}})
    list(REMOVE_DUPLICATES folders)
    foreach(f ${folders})
      set(covered FALSE)
      foreach(g ${folders})
        string(FIND "${f}/" "${g}/" at)
        if(at EQUAL 0 AND NOT f STREQUAL g)
          set(covered TRUE)
        endif()
      endforeach()
      if(NOT covered)
        get_filename_component(parent ${view}/${f} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${f} ${view}/${f} SYMBOLIC)
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY FZ_LAYER_VIEW_${name} TRUE)
  endif()
  target_compile_options(${target} PRIVATE "SHELL:-iquote ${view}")
endfunction()

# fz_whole_tree(<target> [INTERFACE|PUBLIC|PRIVATE])
# The tests, samples, benchmarks and fuzz targets see every folder, still in quotes only.
function(fz_whole_tree target)
  set(scope PRIVATE)
  if(ARGN)
    set(scope ${ARGN})
  endif()
  target_compile_options(${target} ${scope} "SHELL:-iquote ${PROJECT_SOURCE_DIR}")
endfunction()

# The table for the layer test, as C++ (tests/layers includes it).
function(fz_write_layer_table file)
  set(text "// Generated from cmake/Layers.cmake: the layer map as the build enforces it.\n")
  string(APPEND text "// { folder, { folders it may include besides its own } }\n")
  string(APPEND text "#define FZ_LAYER_TABLE \\\n")
  foreach(folder ${FZ_LAYERS})
    set(items "")
    foreach(f ${FZ_LAYER_MAY_${folder}})
      string(APPEND items "\"${f}/\", ")
    endforeach()
    string(APPEND text "    {\"${folder}/\", {${items}}}, \\\n")
  endforeach()
  string(APPEND text "\n")
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}")
endfunction()
