// Names and contents as Windows itself reads them: the rules on a file's kind see the name the
// system resolved, and a program is told by its content whatever its name.
#include "actions/user_paths.h"
#include "os/checked_files.h"
#include "os/fs.h"
#include "support/file_names.h"
#include "support/path_parts.h"
#include "support/path_text.h"

#include "fake_folders.h"
#include "file_text.h"
#include "program_bytes.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace vaxo {

using testing::TempFolder;
using testing::write_file;

TEST(WindowsFileNames, TheSystemDropsTheDotsAndBlanksAtANamesEnd)
{
    TempFolder const temp_folder("VaxoNames-");
    auto const& folder = temp_folder.path();
    write_file(folder / L"evil.exe", "x");
    for (wchar_t const* name : { L"evil.exe.", L"evil.exe ", L"evil.exe. .", L"EVIL.EXE. " }) {
        SCOPED_TRACE(path_text(name));
        auto const checked = os::resolve_checked_path(folder / name);
        ASSERT_TRUE(checked) << checked.message();
        EXPECT_EQ(checked->path.filename(), L"evil.exe");
        // What the rule reads from the name given is what the system resolved.
        EXPECT_EQ(file_extension(folder / name), "exe");
        EXPECT_EQ(file_extension(checked->path), "exe");
    }
}

TEST(WindowsFileNames, DevicesAndStreamsAreRefusedBeforeTheSystemIsAsked)
{
    TempFolder const temp_folder("VaxoDevices-");
    auto const home = *os::canonicalize_path(temp_folder.path());
    write_file(temp_folder.path() / L"file.txt", "x");
    testing::FakeFolders folders;
    folders.known[KnownFolder::profile] = home;
    struct Case {
        std::wstring name;
        std::string_view error;
    };
    Case const cases[] = {
        { L"CON", DEVICE_NAME },
        { L"nul.txt", DEVICE_NAME },
        { L"COM1.md", DEVICE_NAME },
        { L"LPT1 .txt", DEVICE_NAME },
        { L"CONOUT$", DEVICE_NAME },
        { L"file.txt:evil.exe", STREAM_NAME },
        { L"file.txt::$DATA", STREAM_NAME },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(path_text(c.name));
        auto const resolved = actions::resolve_user_path(folders, path_text(home / c.name));
        ASSERT_FALSE(resolved);
        EXPECT_EQ(resolved.message(), c.error);
    }
    // A plain path is read as Windows reads it; the extended-length form is taken as it is written.
    EXPECT_TRUE(actions::resolve_user_path(folders, path_text(temp_folder.path() / L"file.txt. ")));
}

TEST(WindowsFileNames, AProgramIsToldByItsContentWhateverItsName)
{
    TempFolder const temp_folder("VaxoPrograms-");
    auto const& folder = temp_folder.path();
    struct Case {
        std::wstring name;
        std::string bytes;
        os::OpenKind kind;
    };
    Case const cases[] = {
        { L"invoice", testing::windows_program(), os::OpenKind::runs },
        { L"report.pdf", testing::windows_program(), os::OpenKind::runs },
        { L"tool", testing::elf_program(), os::OpenKind::runs },
        { L"report.doc", testing::compound_document(), os::OpenKind::file },
        { L"photos.zip", testing::zip_archive(), os::OpenKind::file },
        { L"notes.txt", "MZ is where the trip starts", os::OpenKind::file },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(path_text(c.name));
        write_file(folder / c.name, c.bytes);
        auto const checked = os::resolve_checked_path(folder / c.name);
        ASSERT_TRUE(checked) << checked.message();
        auto const kind = os::kind_for_opening(*checked);
        ASSERT_TRUE(kind) << kind.message();
        EXPECT_EQ(*kind, c.kind);
    }
}

}
