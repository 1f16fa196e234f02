# Precompiled headers: the Qt and standard headers that most sources include are parsed once per
# set of compile flags instead of once per source. GCC takes a precompiled header only where
# every macro it looks at is defined alike (the libraries' strict text, the QT_*_LIB of the
# modules linked), so there is one per kind of target:
#   linkbar_core and linkbar_ui each have their own;
#   the tests, their support libraries, the fuzz replays and the benchmarks share three, by the
#   Qt modules they see: "core" (Core, Sql, Test), "gui" (with Gui) and "widgets" (with Widgets).
# Off (-DLINKBAR_PCH=OFF) every source is compiled as written, as the Windows check does.
# Only GCC's rules for reusing one are relied on here.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    option(LINKBAR_PCH "Precompile the common Qt headers" ON)
else()
    option(LINKBAR_PCH "Precompile the common Qt headers" OFF)
endif()

set(linkbar_pch_core_headers <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject>
    <QString> <QStringList> <algorithm> <functional> <memory> <optional> <utility> <vector>)
set(linkbar_pch_widgets_headers ${linkbar_pch_core_headers} <QAction> <QApplication> <QIcon>
    <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QPainter> <QPushButton> <QScreen> <QTimer>
    <QTreeView> <QWidget> <QWindow>)

# Loading a precompiled header takes longer than compiling the few lines of moc output most
# targets have (often none), so that file is compiled as it is.
function(linkbar_skip_pch_for_moc target)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# The library's own precompiled header, of `headers` (core or widgets).
function(linkbar_precompile target headers)
    if(LINKBAR_PCH)
        target_precompile_headers(${target} PRIVATE ${linkbar_pch_${headers}_headers})
        linkbar_skip_pch_for_moc(${target})
    endif()
endfunction()

# Qt Test defines the folders of each test's own sources and build (for QFINDTESTDATA, which no
# test here uses) differently in every folder, and looks at them in its headers: undefined, the
# tests of all folders share one precompiled header.
set(linkbar_test_pch_options -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

# The owners of the three shared headers: an empty source each, with the same flags as the targets
# that reuse them.
function(linkbar_add_test_pch kind)
    set(libs Qt6::Core Qt6::Sql Qt6::Test)
    set(headers <QtTest> <QDir> <QFile> <QProcess> <QTemporaryDir> <algorithm> <functional>
        <memory> <vector>)
    if(kind STREQUAL "gui")
        list(APPEND libs Qt6::Gui)
    elseif(kind STREQUAL "widgets")
        list(APPEND libs Qt6::Gui Qt6::Widgets)
        list(APPEND headers <QApplication> <QLabel> <QLineEdit> <QMenu> <QTreeView>)
    endif()
    set(owner linkbar_pch_${kind})
    add_library(${owner} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_owner.cpp)
    set_target_properties(${owner} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${owner} PRIVATE ${libs})
    target_compile_options(${owner} PRIVATE ${linkbar_test_pch_options})
    target_precompile_headers(${owner} PRIVATE ${headers})
endfunction()

if(LINKBAR_PCH AND (LINKBAR_TESTS OR LINKBAR_BENCH))
    foreach(kind core gui widgets)
        linkbar_add_test_pch(${kind})
    endforeach()
endif()

# The Qt modules and libraries whose compile flags a target sees: what it links, and what those
# pass on.
function(linkbar_seen_libraries out)
    set(seen "")
    set(queue ${ARGN})
    while(queue)
        list(POP_FRONT queue lib)
        if(lib IN_LIST seen OR lib MATCHES "^\\$<LINK_ONLY:")
            continue()
        endif()
        list(APPEND seen ${lib})
        if(TARGET ${lib} AND lib MATCHES "^linkbar_")
            get_target_property(passed ${lib} INTERFACE_LINK_LIBRARIES)
            if(passed)
                list(APPEND queue ${passed})
            endif()
        endif()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Every test, support library, fuzz replay and benchmark defined in `dir` and its subfolders takes
# the shared header of its kind: "widgets" when it sees Qt Widgets, "gui" when Qt Gui, "core"
# otherwise (Qt Test is added). Qt D-Bus, which the side bar's library passes on, defines a
# macro that none of the shared headers looks at: those take the header too. One that sees
# another Qt module (Network) compiles without.
function(linkbar_use_test_pch dir)
    if(NOT LINKBAR_PCH)
        return()
    endif()
    linkbar_targets_under(${dir} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        get_target_property(libs ${target} LINK_LIBRARIES)
        if(NOT libs)
            set(libs "")
        endif()
        linkbar_seen_libraries(libs ${libs})
        set(kind core)
        foreach(lib IN LISTS libs)
            if(lib MATCHES "^(linkbar_ui|Qt6::Widgets)$")
                set(kind widgets)
            elseif(lib STREQUAL "Qt6::Gui" AND kind STREQUAL "core")
                set(kind gui)
            elseif(lib MATCHES "^Qt6::" AND NOT lib MATCHES "^Qt6::(Core|Sql|Test|Gui|Widgets|DBus)$")
                set(kind none)
                break()
            endif()
        endforeach()
        if(kind STREQUAL "none")
            continue()
        endif()
        target_link_libraries(${target} PRIVATE Qt6::Test)
        target_compile_options(${target} PRIVATE ${linkbar_test_pch_options})
        target_precompile_headers(${target} REUSE_FROM linkbar_pch_${kind})
        linkbar_skip_pch_for_moc(${target})
    endforeach()
endfunction()
