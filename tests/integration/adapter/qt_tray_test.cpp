#include "qt/qt_platform.h"
#include "qt/tray.h"
#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using namespace vaxo;
using namespace vaxo::testing;

using vaxo::platform::qt::QtMenuItem;
using vaxo::platform::qt::QtPlatform;

RgbaImage orb_image()
{
    RgbaImage image;
    image.width = 32;
    image.height = 32;
    image.pixels.assign(4u * 32 * 32, 0xff);
    return image;
}

TEST(QtTray, MenuChoicesReachTheHandlerAfterACheckItemHasFlipped)
{
    QtPlatform platform("com.vaxobusiness.test");
    auto open = platform.create_menu_item("open", "Open Vaxo");
    auto pc = platform.create_check_menu_item("pc", "Let Vaxo use this PC", false);
    ASSERT_TRUE(open.ok());
    ASSERT_TRUE(pc.ok());
    auto menu = platform.create_menu({ open.value(), pc.value() });
    ASSERT_TRUE(menu.ok());

    std::vector<std::pair<std::string, bool>> chosen;
    std::shared_ptr<platform::CheckMenuItem> pc_item = pc.value();
    platform::TraySettings tray;
    tray.id = "vaxo";
    tray.tooltip = "Vaxo";
    tray.image = orb_image();
    tray.menu = menu.value();
    tray.menu_event = [&](std::string const& id) { chosen.push_back({ id, pc_item->is_checked().value() }); };
    // Without a tray host the entry is made all the same, and the platform tells that nobody sees it.
    ASSERT_TRUE(platform.create_tray(std::move(tray)).ok());
    EXPECT_FALSE(platform.tray_available());

    auto action_of = [](std::shared_ptr<platform::MenuItem> const& item) {
        auto const own = std::dynamic_pointer_cast<QtMenuItem>(item);
        return own ? own->action() : nullptr;
    };
    ASSERT_NE(action_of(open.value()), nullptr);
    ASSERT_NE(action_of(pc.value()), nullptr);
    EXPECT_EQ(action_of(open.value())->text(), "Open Vaxo");
    action_of(pc.value())->trigger();
    action_of(open.value())->trigger();
    EXPECT_EQ(chosen, (std::vector<std::pair<std::string, bool>> { { "pc", true }, { "open", true } }));

    // The check state is set and read from other threads too.
    auto set = std::async(std::launch::async, [&] { return pc_item->set_checked(false); });
    ASSERT_TRUE(wait_until([&] { return set.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(set.get().ok());
    EXPECT_EQ(pc_item->is_checked().value(), false);
}

TEST(QtTray, MenuOfForeignItemsIsRefused)
{
    class ForeignItem : public platform::MenuItem {
    public:
        std::string const& id() const override { return m_id; }

    private:
        std::string m_id = "foreign";
    };
    QtPlatform platform("com.vaxobusiness.test");
    EXPECT_FALSE(platform.create_menu({ std::make_shared<ForeignItem>() }).ok());
}

}
