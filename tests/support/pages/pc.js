// Shared by the test pages that ask the program for "pc" actions; load it after report.js. The orb's
// page asks with send(request), and every reply the program hands to window.__pcDone is reported:
// one report each, {"event":"pcDone","id":...,"result":...}, or, once the page has called
// vaxoBatchReplies(), one report per task of the page, {"event":"replies","replies":[{"id":...,
// "result":...}, ...]}, so that the page server is not what a burst waits for. A page that reacts to
// the replies itself sets window.onReply(id, result), which hears of each after it is reported.

// True in the orb's page: only its title asks the program for actions.
const inOrb = new URLSearchParams(location.search).get("orb") === "desktop";

function send(request) {
    document.title = "vaxo-orb:x:pc:" + JSON.stringify(request);
}

(function () {
    let batched = false;
    let describe = null;
    let pending = [];

    // `describeReply` (optional) returns more fields for each reply's entry, taken as it comes.
    window.vaxoBatchReplies = function (describeReply) {
        batched = true;
        describe = describeReply || null;
    };

    function reportBatched(id, result) {
        if (pending.length === 0)
            setTimeout(function () {
                const batch = pending;
                pending = [];
                vaxoReport({ event: "replies", replies: batch });
            }, 0);
        pending.push(Object.assign({ id: id, result: result }, describe ? describe() : {}));
    }

    window.__pcDone = function (id, result) {
        if (batched)
            reportBatched(id, result);
        else
            vaxoReport({ event: "pcDone", id: id, result: result });
        if (window.onReply)
            window.onReply(id, result);
    };
})();
