#include "context/permissions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <span>
#include <string>

namespace vaxo::context {
namespace {

    struct TableCounts {
        char const* key;
        std::size_t commands;
        std::size_t entries;
        std::size_t default_set;
    };

    // What each table holds, as the catalogue is described, and the sums over all tables. The
    // catalogue holds these tables and no other, each with its counts, so its sums are the rows' sums,
    // which the compiler checks against the sums described.
    constexpr TableCounts TABLES[] = {
        { "core", 0, 0, 9 },
        { "core:app", 16, 32, 8 },
        { "core:event", 4, 8, 4 },
        { "core:image", 5, 10, 5 },
        { "core:menu", 22, 44, 22 },
        { "core:path", 8, 16, 8 },
        { "core:resources", 1, 2, 1 },
        { "core:tray", 12, 24, 12 },
        { "core:webview", 18, 36, 4 },
        { "core:window", 79, 158, 28 },
        { "dialog", 3, 10, 3 },
        { "opener", 3, 7, 3 },
    };
    constexpr TableCounts ALL_TABLES = { "all tables", 171, 347, 107 };

    constexpr TableCounts sum_of(std::span<TableCounts const> rows)
    {
        TableCounts sum { "sum of the rows", 0, 0, 0 };
        for (auto const& row : rows) {
            sum.commands += row.commands;
            sum.entries += row.entries;
            sum.default_set += row.default_set;
        }
        return sum;
    }

    constexpr bool same_counts(TableCounts const& a, TableCounts const& b)
    {
        return a.commands == b.commands && a.entries == b.entries && a.default_set == b.default_set;
    }

    static_assert(same_counts(sum_of(TABLES), ALL_TABLES), "the rows do not add up to the sums");

    std::string hyphenated(std::string text)
    {
        std::replace(text.begin(), text.end(), '_', '-');
        return text;
    }

    // The commands a table offers: those named by its entries.
    std::set<std::string> commands_of(PluginPermissionTable const& table)
    {
        std::set<std::string> out;
        for (auto const& [id, entry] : table.permissions) {
            out.insert(entry.allowed_commands.begin(), entry.allowed_commands.end());
            out.insert(entry.denied_commands.begin(), entry.denied_commands.end());
        }
        return out;
    }

    bool is_dialog_alias(std::string const& table, std::string const& id)
    {
        return table == "dialog"
            && (id == "allow-ask" || id == "deny-ask" || id == "allow-confirm" || id == "deny-confirm");
    }

    TEST(PermissionCatalogue, HoldsTheTwelveTablesWithTheirCounts)
    {
        auto const catalogue = build_permission_catalogue();
        ASSERT_EQ(catalogue.size(), std::size(TABLES));
        for (auto const& expected : TABLES) {
            SCOPED_TRACE(expected.key);
            auto const found = catalogue.find(expected.key);
            ASSERT_NE(found, catalogue.end());
            auto const& table = found->second;
            EXPECT_EQ(commands_of(table).size(), expected.commands);
            EXPECT_EQ(table.permissions.size(), expected.entries);
            EXPECT_EQ(table.default_set.permissions.size(), expected.default_set);
            EXPECT_TRUE(table.permission_sets.empty());
        }
    }

    TEST(PermissionCatalogue, FindsNoTableForTheSingleInstanceServiceOrTheProgram)
    {
        auto const catalogue = build_permission_catalogue();
        for (auto const* key : { "single-instance", "core:single-instance", "vaxo", "app", "window", "", "Core" }) {
            SCOPED_TRACE(key);
            EXPECT_EQ(catalogue.find(key), catalogue.end());
        }
    }

    TEST(PermissionCatalogue, NamesEachPermissionAllowOrDenyAndItsCommandSaveTwoExceptions)
    {
        std::regex const command_name("[a-z_]+");
        std::regex const identifier("[a-z-]+");
        for (auto const& [key, table] : build_permission_catalogue()) {
            for (auto const& command : commands_of(table)) {
                SCOPED_TRACE(key + " " + command);
                EXPECT_TRUE(std::regex_match(command, command_name));
                EXPECT_EQ(table.permissions.count("allow-" + hyphenated(command)), 1u);
                EXPECT_EQ(table.permissions.count("deny-" + hyphenated(command)), 1u);
            }
            for (auto const& [id, entry] : table.permissions) {
                SCOPED_TRACE(key + " " + id);
                EXPECT_EQ(entry.identifier, id);
                EXPECT_TRUE(std::regex_match(id, identifier));
                EXPECT_FALSE(entry.denied_scope);
                if (key == "opener" && id == "allow-default-urls")
                    continue;
                EXPECT_FALSE(entry.allowed_scope);
                bool const allow = id.starts_with("allow-");
                ASSERT_TRUE(allow || id.starts_with("deny-"));
                auto const& named = allow ? entry.allowed_commands : entry.denied_commands;
                auto const& other = allow ? entry.denied_commands : entry.allowed_commands;
                ASSERT_EQ(named.size(), 1u);
                EXPECT_TRUE(other.empty());
                std::string const rest = id.substr(allow ? 6 : 5);
                if (is_dialog_alias(key, id))
                    EXPECT_EQ(named[0], "message");
                else
                    EXPECT_EQ(rest, hyphenated(named[0]));
            }
        }
    }

    TEST(PermissionCatalogue, GivesTheOpenerItsDefaultUrlScope)
    {
        auto const catalogue = build_permission_catalogue();
        auto const& opener = catalogue.at("opener");
        auto const& scope = opener.permissions.at("allow-default-urls");
        EXPECT_TRUE(scope.allowed_commands.empty());
        EXPECT_TRUE(scope.denied_commands.empty());
        EXPECT_FALSE(scope.denied_scope);
        ASSERT_TRUE(scope.allowed_scope);
        std::vector<Json> const urls = {
            Json { { "url", "mailto:*" } },
            Json { { "url", "tel:*" } },
            Json { { "url", "http://*" } },
            Json { { "url", "https://*" } },
        };
        EXPECT_EQ(*scope.allowed_scope, urls);

        auto const& defaults = opener.default_set.permissions;
        EXPECT_NE(std::find(defaults.begin(), defaults.end(), "allow-default-urls"), defaults.end());
        EXPECT_NE(std::find(defaults.begin(), defaults.end(), "allow-open-url"), defaults.end());
        EXPECT_EQ(std::find(defaults.begin(), defaults.end(), "allow-open-path"), defaults.end());
        EXPECT_EQ(opener.permissions.at("allow-open-url").allowed_commands, std::vector<std::string> { "open_url" });
    }

    TEST(PermissionCatalogue, NamesOnlyItsOwnAllowEntriesInDefaultSets)
    {
        auto const catalogue = build_permission_catalogue();
        for (auto const& [key, table] : catalogue) {
            SCOPED_TRACE(key);
            EXPECT_EQ(table.default_set.identifier, "default");
            EXPECT_EQ(table.default_set.description, "");
            std::set<std::string> const unique(
                table.default_set.permissions.begin(), table.default_set.permissions.end());
            EXPECT_EQ(unique.size(), table.default_set.permissions.size());
            if (key == "core")
                continue;
            for (auto const& id : table.default_set.permissions) {
                SCOPED_TRACE(id);
                EXPECT_TRUE(id.starts_with("allow-"));
                EXPECT_EQ(table.permissions.count(id), 1u);
            }
        }

        std::vector<std::string> const core_defaults = { "core:app:default", "core:event:default", "core:image:default",
            "core:menu:default", "core:path:default", "core:resources:default", "core:tray:default",
            "core:webview:default", "core:window:default" };
        EXPECT_EQ(catalogue.at("core").default_set.permissions, core_defaults);
        EXPECT_TRUE(catalogue.at("core").permissions.empty());
    }

    TEST(CommandGrants, AreEmpty)
    {
        auto const grants = build_command_grants();
        EXPECT_TRUE(grants.allowed_commands.empty());
        EXPECT_TRUE(grants.denied_commands.empty());
        EXPECT_TRUE(grants.command_scopes.empty());
        EXPECT_TRUE(grants.global_scopes.empty());
    }

    TEST(PermissionAuthority, RefusesEveryCallWithTheNameAsSent)
    {
        PermissionAuthority const authority(build_permission_catalogue(), build_command_grants());
        std::string const huge(1 << 20, 'x');
        std::string const names[] = {
            "plugin:opener|open_url",
            "plugin:dialog|message",
            "plugin:window|set_size",
            "plugin:webview|create_window",
            "plugin:app|version",
            "plugin:event|listen",
            "plugin:image|new",
            "plugin:menu|new",
            "plugin:path|resolve_directory",
            "plugin:resources|close",
            "plugin:tray|new",
            "plugin:single-instance|anything",
            "plugin:opener|",
            "open_url",
            "PLUGIN:OPENER|OPEN_URL",
            "",
            "plugin:dialog|message\" not allowed \u00e9\n",
            "plugin:opener|" + huge,
        };
        CommandCall const callers[] = {
            { "", "orb", "orb", "https://vaxobusiness.chat", false },
            { "", "main", "main", "https://vaxobusiness.chat", false },
            { "", "main", "main", "https://elsewhere.example", false },
            { "", "orb", "orb", "", true },
        };
        for (auto const& name : names) {
            for (auto caller : callers) {
                SCOPED_TRACE(name.substr(0, 60) + " from " + caller.window + " " + caller.origin);
                caller.name = name;
                auto const answer = authority.authorize(caller);
                ASSERT_FALSE(answer);
                EXPECT_EQ(answer.message(), "Command " + name + " not allowed by ACL");
            }
        }
    }

    TEST(PermissionAuthority, AllowsOnlyWhereAGrantAppliesAndNoDenialDoes)
    {
        CommandGrants grants;
        grants.allowed_commands["plugin:opener|open_url"].push_back({ "orb", "*", "https://a.example", {} });
        grants.allowed_commands["plugin:dialog|message"].push_back({ "*", "*", "*", {} });
        grants.denied_commands["plugin:dialog|message"].push_back({ "main", "*", "*", {} });
        grants.allowed_commands["plugin:path|join"].push_back({ "*", "*", std::nullopt, {} });
        PermissionAuthority const authority({}, std::move(grants));

        struct Case {
            CommandCall call;
            bool allowed;
        };
        Case const cases[] = {
            { { "plugin:opener|open_url", "orb", "orb", "https://a.example", false }, true },
            { { "plugin:opener|open_url", "main", "main", "https://a.example", false }, false },
            { { "plugin:opener|open_url", "orb", "orb", "https://b.example", false }, false },
            { { "plugin:opener|open_url", "orb", "orb", "", true }, false },
            { { "plugin:opener|open_path", "orb", "orb", "https://a.example", false }, false },
            { { "plugin:dialog|message", "orb", "orb", "https://b.example", false }, true },
            { { "plugin:dialog|message", "main", "main", "https://b.example", false }, false },
            { { "plugin:path|join", "main", "main", "", true }, true },
            { { "plugin:path|join", "main", "main", "https://a.example", false }, false },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.call.name + " " + c.call.window + " " + c.call.origin);
            auto const answer = authority.authorize(c.call);
            ASSERT_EQ(answer.ok(), c.allowed);
            if (!c.allowed) {
                EXPECT_EQ(answer.message(), command_refusal(c.call.name));
            }
        }
    }

}
}
