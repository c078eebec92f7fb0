#pragma once

#include "support/json.h"

#include <cstdint>
#include <optional>
#include <string>

// What each action reads from a page's request, as plain values. This pair is the one place that
// knows the request's JSON form: every member that the actions use is read here, once, under one
// rule: a member that is missing or not a string reads as the empty text ("times" and "open", the
// two that are not texts, say below what counts). A request that is not a JSON object has no members.
namespace vaxo::actions {

// The JSON value of a "pc" command. It need not be an object.
using ActionRequest = Json;

// A string member of the request; the empty text when it is missing, not a string, or the request
// is not an object.
std::string request_str(ActionRequest const& request, std::string_view key);

// What every request carries: "a", the action's name, and "id", echoed in the reply.
struct RequestHeader {
    std::string action;
    std::string id;
};

struct RunRequest {
    std::string command;
    std::string why;
};

struct TypeRequest {
    std::string text;
};

struct KeysRequest {
    std::string keys;
};

struct MediaRequest {
    std::string key;
    // "times" when it is a number written as a plain integer that is not negative (the parser keeps
    // those apart from numbers with a fraction or an exponent, and from integers beyond 64 bits).
    std::optional<std::uint64_t> times;
};

struct FocusRequest {
    std::string title;
};

struct OpenUrlRequest {
    std::string url;
};

struct OpenAppRequest {
    std::string name;
};

// info and screenshot read nothing.
struct NoMembers { };

struct FindRequest {
    std::string query;
};

// read and open_path.
struct PathRequest {
    std::string path;
};

// The file a rewriting or adding request names, as the page gave it: "path" when it is a string that
// is not empty, else "name", a file in Documents\Vaxo.
struct FileTarget {
    enum class Kind { path, name };
    Kind kind = Kind::name;
    std::string text;
};

// "open" counts only when it is the JSON value true.
struct WriteFileRequest {
    FileTarget target;
    std::string content;
    bool open = false;
};

struct AppendFileRequest {
    FileTarget target;
    std::string text;
    bool open = false;
};

struct CreateFileRequest {
    std::string name;
    std::string content;
    bool open = false;
};

struct CreateFolderRequest {
    std::string name;
};

// The members of each kind of request, read from its JSON.
void read_request(ActionRequest const& json, RequestHeader& out);
void read_request(ActionRequest const& json, RunRequest& out);
void read_request(ActionRequest const& json, TypeRequest& out);
void read_request(ActionRequest const& json, KeysRequest& out);
void read_request(ActionRequest const& json, MediaRequest& out);
void read_request(ActionRequest const& json, FocusRequest& out);
void read_request(ActionRequest const& json, OpenUrlRequest& out);
void read_request(ActionRequest const& json, OpenAppRequest& out);
void read_request(ActionRequest const& json, NoMembers& out);
void read_request(ActionRequest const& json, FindRequest& out);
void read_request(ActionRequest const& json, PathRequest& out);
void read_request(ActionRequest const& json, WriteFileRequest& out);
void read_request(ActionRequest const& json, AppendFileRequest& out);
void read_request(ActionRequest const& json, CreateFileRequest& out);
void read_request(ActionRequest const& json, CreateFolderRequest& out);

template<typename Request> Request read_request(ActionRequest const& json)
{
    Request request;
    read_request(json, request);
    return request;
}

}
