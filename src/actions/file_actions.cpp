#include "actions/file_actions.h"

#include "actions/file_kinds.h"
#include "actions/file_search.h"
#include "actions/line_ends.h"
#include "actions/user_paths.h"
#include "os/checked_files.h"
#include "os/fs.h"
#include "support/file_names.h"
#include "support/numbered_name.h"
#include "support/path_parts.h"
#include "support/path_text.h"
#include "support/utf8.h"

#include <mutex>

namespace vaxo::actions {

namespace {

    constexpr std::size_t MAX_READ_BYTES = 2000000;
    constexpr std::size_t READ_REPLY_CHARS = 20000;
    // A character takes at most four bytes, a replaced one too, so the reply and whether it was cut
    // short depend only on this much of the file; the rest need not be decoded.
    constexpr std::size_t READ_DECODED_BYTES = 4 * (READ_REPLY_CHARS + 1);
    constexpr std::size_t MAX_WRITE_CHARS = 500000;
    constexpr std::size_t MAX_APPEND_CHARS = 200000;

    constexpr std::string_view NOTHING_FOUND = "nothing found";
    constexpr std::string_view ONLY_READS_TEXT
        = "Vaxo can only read text files (.txt, .md, .csv, .json, .html\xE2\x80\xA6)";
    constexpr std::string_view TOO_BIG = "that file is too big to read out";
    constexpr std::string_view NO_PROGRAMS = "Vaxo doesn't start programs or scripts from files";
    constexpr std::string_view ONLY_REWRITES_APP_FOLDER
        = "Vaxo only rewrites files in Documents\\Vaxo; use append_file to add to other files";
    constexpr std::string_view ONLY_WRITES_TEXT = "Vaxo only writes text files";
    constexpr std::string_view ONLY_ADDS_TO_TEXT = "Vaxo only adds to text files (.txt, .md, .csv\xE2\x80\xA6)";
    constexpr std::string_view NEW_FILE_KINDS = "new files must be .txt .md .csv .html or .json";
    constexpr std::string_view FOLDER_NEEDS_NAME = "the folder needs a name";
    constexpr std::string_view ONLY_OPENS_FILES_AND_FOLDERS = "Vaxo only opens ordinary files and folders";

    // Requests run on threads of their own. The file system is shared by all of them, so the actions
    // that change it take turns (ActionContext::file_write_lock). The shell is asked to open a file
    // only after the lock is let go, since it waits on the UI thread.

    // What open_path and the "open" of a write both ask before the shell is handed a path: a kind
    // of file that would run is never opened, whatever its name.
    Status check_openable(os::CheckedPath const& target)
    {
        if (extension_in(BLOCKED_EXTENSIONS, file_extension(target.path)))
            return make_error(NO_PROGRAMS);
        auto const kind = os::kind_for_opening(target);
        if (!kind)
            return kind.error();
        if (*kind == os::OpenKind::runs)
            return make_error(NO_PROGRAMS);
        if (*kind == os::OpenKind::other)
            return make_error(ONLY_OPENS_FILES_AND_FOLDERS);
        return {};
    }

    // After a write the page may ask to see the file; one that open_path would refuse is written but
    // not opened.
    void open_if_asked(ActionContext& context, bool asked, std::filesystem::path const& path)
    {
        if (!asked)
            return;
        auto const target = os::resolve_checked_path(path);
        if (target && check_openable(*target))
            (void)context.opener.open_path_with_shell(target->path);
    }

    // What write_file and append_file start with: the write lock, held until the file has been
    // changed, and the file that the name or path leads to, links resolved, which the rules look at.
    struct Rewrite {
        std::unique_lock<std::mutex> lock;
        TargetFile target;
        std::filesystem::path const& file() const { return target.checked.path; }
    };

    Result<Rewrite> start_rewrite(ActionContext& context, FileTarget const& named)
    {
        std::unique_lock lock(context.file_write_lock);
        auto target = resolve_target_file(context.folders, named);
        if (!target)
            return target.error();
        return Rewrite { std::move(lock), std::move(target).value() };
    }

    // And what they end with: the lock let go, the file opened when asked, the reply.
    ActionOutcome finish_rewrite(ActionContext& context, Rewrite rewrite, bool open, std::string_view done)
    {
        rewrite.lock.unlock();
        open_if_asked(context, open, rewrite.file());
        return ok_text(std::string(done) + " " + path_text(rewrite.target.shown));
    }

    std::string join_lines(std::vector<std::string> const& lines)
    {
        std::string out;
        for (auto const& line : lines) {
            if (!out.empty())
                out.push_back('\n');
            out.append(line);
        }
        return out;
    }

}

ActionOutcome action_find(ActionContext& context, FindRequest const& request)
{
    auto const hits = find_files(context.folders, request.query);
    if (hits.empty())
        return ok_text(std::string(NOTHING_FOUND));
    return ok_text(join_lines(hits));
}

ActionOutcome action_read(ActionContext& context, PathRequest const& request)
{
    auto const target = resolve_user_path(context.folders, request.path);
    if (!target)
        return target.error();
    if (!extension_in(TEXT_EXTENSIONS, file_extension(target->path)))
        return make_error(ONLY_READS_TEXT);
    auto const metadata = os::file_metadata(target->path);
    if (!metadata)
        return metadata.error();
    if (!metadata->is_regular)
        return make_error(os::NOT_A_FILE);
    if (metadata->size > MAX_READ_BYTES)
        return make_error(TOO_BIG);
    // The file may grow between the size check and the read; one byte past the limit tells.
    auto const bytes = os::read_checked_file(*target, MAX_READ_BYTES + 1);
    if (!bytes)
        return bytes.error();
    if (bytes->size() > MAX_READ_BYTES)
        return make_error(TOO_BIG);
    std::string_view const head = std::string_view(*bytes).substr(0, READ_DECODED_BYTES);
    return ok_text(cut_text(decode_utf8_lossy(head), READ_REPLY_CHARS));
}

ActionOutcome action_open_path(ActionContext& context, PathRequest const& request)
{
    auto const target = resolve_user_path(context.folders, request.path);
    if (!target)
        return target.error();
    if (auto openable = check_openable(*target); !openable)
        return openable.error();
    if (auto opened = context.opener.open_path_with_shell(target->path); !opened)
        return opened.error();
    return ok_text("opened " + path_text(target->path));
}

ActionOutcome action_write_file(ActionContext& context, WriteFileRequest const& request)
{
    std::string const content = to_crlf(take_chars(request.content, MAX_WRITE_CHARS));
    auto rewrite = start_rewrite(context, request.target);
    if (!rewrite)
        return rewrite.error();
    auto const& file = rewrite->file();
    auto folder = app_documents_folder(context.folders);
    auto const canonical_folder = os::canonical_or_none(folder ? std::optional(*folder) : std::nullopt);
    if (!os::path_starts_with_folder(canonical_folder, file))
        return make_error(ONLY_REWRITES_APP_FOLDER);
    if (!is_writable_text(file_extension(file)))
        return make_error(ONLY_WRITES_TEXT);
    // Where the links lead, so that a link inside the folder is written through, not replaced.
    if (auto written = os::rewrite_checked_file(rewrite->target.checked, content); !written)
        return written.error();
    return finish_rewrite(context, std::move(rewrite).value(), request.open, "rewrote");
}

ActionOutcome action_append_file(ActionContext& context, AppendFileRequest const& request)
{
    std::string const text = to_crlf(take_chars(request.text, MAX_APPEND_CHARS));
    auto rewrite = start_rewrite(context, request.target);
    if (!rewrite)
        return rewrite.error();
    auto const& file = rewrite->file();
    if (!lies_in_user_folders(context.folders, file))
        return make_error(OUTSIDE_USER_FOLDER);
    if (!is_writable_text(file_extension(file)))
        return make_error(ONLY_ADDS_TO_TEXT);
    auto const appended = os::append_to_checked_file(rewrite->target.checked, [&text](std::optional<char> last_byte) {
        if (last_byte && *last_byte != '\n')
            return "\r\n" + text;
        return text;
    });
    if (!appended)
        return appended.error();
    return finish_rewrite(context, std::move(rewrite).value(), request.open, "added to");
}

ActionOutcome action_create_file(ActionContext& context, CreateFileRequest const& request)
{
    std::string const name = sanitize_file_name(request.name);
    std::string const content = take_chars(request.content, MAX_WRITE_CHARS);
    std::string const extension = file_extension(name, NATIVE_PATH_STYLE);
    if (name.empty() || !extension_in(NEW_FILE_EXTENSIONS, extension))
        return make_error(NEW_FILE_KINDS);
    if (auto named = check_file_name(name); !named)
        return named.error();
    std::unique_lock lock(context.file_write_lock);
    auto const folder = app_documents_folder(context.folders);
    if (!folder)
        return folder.error();
    // A name is free when nothing of that name exists; a name that is taken between that test and
    // the exclusive creation (or a dangling link) moves on to the next number.
    for (std::uint32_t n = 1;; ++n) {
        auto const candidate = *folder / path_from_text(numbered_name(name, n));
        if (os::file_metadata(candidate))
            continue;
        auto const created = os::create_new_file(candidate, content);
        if (!created)
            return created.error();
        if (!*created)
            continue;
        lock.unlock();
        open_if_asked(context, request.open, candidate);
        return ok_text("saved " + path_text(candidate));
    }
}

ActionOutcome action_create_folder(ActionContext& context, CreateFolderRequest const& request)
{
    std::string const name = sanitize_file_name(request.name);
    if (name.empty())
        return make_error(FOLDER_NEEDS_NAME);
    if (auto named = check_file_name(name); !named)
        return named.error();
    std::unique_lock lock(context.file_write_lock);
    auto const folder = app_documents_folder(context.folders);
    if (!folder)
        return folder.error();
    auto const path = *folder / path_from_text(name);
    if (auto created = os::create_folder_all(path); !created)
        return created.error();
    lock.unlock();
    (void)context.opener.open_path_with_shell(path);
    return ok_text("made " + path_text(path));
}

}
