#include "context/command_channel.h"

#include "support/json.h"

namespace vaxo::context {

CommandAnswer answer_command_call(PermissionAuthority const& authority, CommandCall const& call)
{
    if (auto const allowed = authority.authorize(call); !allowed)
        return { true, json_string_literal(allowed.message()) };
    return { true, json_string_literal("Command " + call.name + " not found") };
}

std::string command_name_from_path(std::string_view path)
{
    if (path.starts_with('/'))
        path.remove_prefix(1);
    return std::string(path);
}

// XMLHttpRequest rather than fetch: the web engine's fetch takes only its built-in schemes.
std::string_view const INVOKE_PAGE_SCRIPT = R"js((function () {
  if (window.__VAXO_INTERNALS__) return;
  var base = "vaxo-ipc://localhost/";
  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      var request = new XMLHttpRequest();
      try {
        request.open("POST", base + encodeURIComponent(String(cmd)));
        request.setRequestHeader("Content-Type", "text/plain");
      } catch (error) {
        reject(error);
        return;
      }
      request.onload = function () {
        var value;
        try { value = JSON.parse(request.responseText); } catch (error) { value = request.responseText; }
        var failed = (request.getResponseHeader("Content-Type") || "").indexOf("error") >= 0;
        (failed ? reject : resolve)(value);
      };
      request.onerror = function () { reject(new Error("the command channel is unavailable")); };
      var body;
      try { body = JSON.stringify(args === undefined ? {} : args); } catch (error) { reject(error); return; }
      request.send(body);
    });
  }
  Object.defineProperty(window, "__VAXO_INTERNALS__", {
    value: Object.freeze({ invoke: invoke }), enumerable: false, writable: false, configurable: false
  });
})();
)js";

// Links that would open a new window, or Ctrl- and Shift-clicks, go to the opener instead of the
// page, for the addresses the opener would hand to the system.
std::string_view const OPENER_PAGE_SCRIPT = R"js((function () {
  var schemes = ["http:", "https:", "mailto:", "tel:"];
  function nearestLink(event) {
    var path = event.composedPath ? event.composedPath() : [];
    for (var i = 0; i < path.length; i++) {
      if (path[i] && path[i].tagName === "A") return path[i];
    }
    return null;
  }
  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    var link = nearestLink(event);
    if (!link || !link.href) return;
    if (!(link.target === "_blank" || event.ctrlKey || event.shiftKey)) return;
    var url;
    try { url = new URL(link.href); } catch (error) { return; }
    if (schemes.indexOf(url.protocol) < 0) return;
    event.preventDefault();
    window.__VAXO_INTERNALS__.invoke("plugin:opener|open_url", { url: url.href }).catch(function () {});
  });
})();
)js";

std::string_view const DIALOG_PAGE_SCRIPT = R"js((function () {
  function text(message) { return message === undefined ? "" : String(message); }
  window.alert = function (message) {
    window.__VAXO_INTERNALS__.invoke("plugin:dialog|message", { message: text(message) }).catch(function () {});
  };
  window.confirm = async function (message) {
    var answer = await window.__VAXO_INTERNALS__.invoke("plugin:dialog|message",
      { message: text(message), buttons: "OkCancel" });
    return answer === "Ok";
  };
})();
)js";

}
