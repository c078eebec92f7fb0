#include "pc_page.h"

#include "file_text.h"

#include <filesystem>
#include <stdexcept>

namespace vaxo::testing {

std::string pc_page(std::string const& script)
{
    return R"(<!doctype html>
<meta charset="utf-8">
<title>Vaxo test app page</title>
<script src="/report.js"></script>
<script src="/pc.js"></script>
<script>
vaxoReportLoaded();
)" + script
        + "\n</script>\n";
}

void PcPageTest::give_consent()
{
    write_file(session.app_data_folder() / "pc-allowed.txt", "yes");
}

void PcPageTest::use_powershell_standin()
{
    auto const bin = session.root() / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(VAXO_POWERSHELL_STANDIN, bin / "powershell.exe");
    session.prepend_path(bin);
}

std::unique_ptr<Process> PcPageTest::start(std::string const& script, Display display)
{
    session.set_page("app.html", pc_page(script));
    if (display == Display::own && session.use_own_display().empty())
        throw std::runtime_error("the test's own display did not start");
    session.start_page_server();
    return session.launch_vaxo();
}

std::vector<nlohmann::json> PcPageTest::replies() const
{
    std::vector<nlohmann::json> found;
    for (auto const& report : session.reports()) {
        auto const event = report.value("event", "");
        if (event == "pcDone")
            found.push_back(report);
        if (event == "replies")
            found.insert(found.end(), report["replies"].begin(), report["replies"].end());
    }
    return found;
}

std::map<std::string, std::vector<nlohmann::json>> PcPageTest::replies_by_id() const
{
    std::map<std::string, std::vector<nlohmann::json>> by_id;
    for (auto const& reply : replies())
        by_id[reply.value("id", "")].push_back(reply.value("result", nlohmann::json()));
    return by_id;
}

std::optional<nlohmann::json> PcPageTest::wait_for_reply(std::string const& id, Process& vaxo) const
{
    std::optional<nlohmann::json> found;
    auto const look = [&] {
        for (auto const& reply : replies()) {
            if (reply.value("id", "") == id) {
                found = reply;
                return true;
            }
        }
        return false;
    };
    TestSession::wait_until([&] { return look() || !vaxo.running(); });
    if (!found)
        look(); // the reply may have come just before the program ended
    return found;
}

}
