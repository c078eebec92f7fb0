// Shared by the test pages: tells the test what the page saw. The test reads the reports from its
// own folder (reports.jsonl), one JSON object a line.
window.vaxoReport = function (report) {
    report.page = report.page || location.pathname;
    report.href = report.href || location.href;
    return fetch("/report", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(report),
    });
};

// Resolves once the page server serves the path: how a test tells its page to go on.
window.vaxoWhenServed = async function (path) {
    for (;;) {
        const response = await fetch(path, { cache: "no-store" });
        if (response.ok)
            return;
        await new Promise(resolve => setTimeout(resolve, 100));
    }
};

// {"event":"loaded"} with what the program placed in the page before its own scripts ran.
window.vaxoReportLoaded = function () {
    return vaxoReport({
        event: "loaded",
        desktop: window.__VAXO_DESKTOP__ === true,
        native: window.__VAXO_NATIVE__ === undefined ? null : window.__VAXO_NATIVE__,
    });
};
