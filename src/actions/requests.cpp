#include "actions/requests.h"

namespace vaxo::actions {

namespace {

    bool flag(ActionRequest const& request, std::string_view key)
    {
        Json const* member = json_member(request, key);
        return member != nullptr && member->is_boolean() && member->get<bool>();
    }

    std::optional<std::uint64_t> whole_number(ActionRequest const& request, std::string_view key)
    {
        Json const* member = json_member(request, key);
        if (member == nullptr || !member->is_number_integer())
            return std::nullopt;
        if (!member->is_number_unsigned() && member->get<std::int64_t>() < 0)
            return std::nullopt;
        return member->get<std::uint64_t>();
    }

    FileTarget file_target(ActionRequest const& request)
    {
        std::string path = request_str(request, "path");
        if (!path.empty())
            return { FileTarget::Kind::path, std::move(path) };
        return { FileTarget::Kind::name, request_str(request, "name") };
    }

}

std::string request_str(ActionRequest const& request, std::string_view key)
{
    Json const* member = json_member(request, key);
    if (member == nullptr || !member->is_string())
        return {};
    return member->get<std::string>();
}

void read_request(ActionRequest const& json, RequestHeader& out)
{
    out = { request_str(json, "a"), request_str(json, "id") };
}

void read_request(ActionRequest const& json, RunRequest& out)
{
    out = { request_str(json, "command"), request_str(json, "why") };
}

void read_request(ActionRequest const& json, TypeRequest& out)
{
    out = { request_str(json, "text") };
}

void read_request(ActionRequest const& json, KeysRequest& out)
{
    out = { request_str(json, "keys") };
}

void read_request(ActionRequest const& json, MediaRequest& out)
{
    out = { request_str(json, "key"), whole_number(json, "times") };
}

void read_request(ActionRequest const& json, FocusRequest& out)
{
    out = { request_str(json, "title") };
}

void read_request(ActionRequest const& json, OpenUrlRequest& out)
{
    out = { request_str(json, "url") };
}

void read_request(ActionRequest const& json, OpenAppRequest& out)
{
    out = { request_str(json, "name") };
}

void read_request(ActionRequest const&, NoMembers&) { }

void read_request(ActionRequest const& json, FindRequest& out)
{
    out = { request_str(json, "query") };
}

void read_request(ActionRequest const& json, PathRequest& out)
{
    out = { request_str(json, "path") };
}

void read_request(ActionRequest const& json, CreateFileRequest& out)
{
    out = { request_str(json, "name"), request_str(json, "content"), flag(json, "open") };
}

void read_request(ActionRequest const& json, CreateFolderRequest& out)
{
    out = { request_str(json, "name") };
}

void read_request(ActionRequest const& json, WriteFileRequest& out)
{
    out = { file_target(json), request_str(json, "content"), flag(json, "open") };
}

void read_request(ActionRequest const& json, AppendFileRequest& out)
{
    out = { file_target(json), request_str(json, "text"), flag(json, "open") };
}

}
