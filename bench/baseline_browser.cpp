// The floor that Vaxo's start-up and memory are measured against: plain Qt WebEngine Widgets and
// nothing of Vaxo. Two web views share one persistent profile, as Vaxo's main window and orb do, on
// the same two pages of the given origin: the main page in a 1280x860 window and the orb's page in
// a small frameless window that stays on top.
//
//   baseline_browser https://127.0.0.1:47443/
//
// Prints "loaded <path> <ms>" for each page as the engine reports it, and "both loaded <ms>" once
// both have loaded, the times counted from the start of main(). The benchmark itself times the
// pages from outside (they report their own load event); these lines are for a person watching.

#include <QApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>

namespace {

QElapsedTimer since_start;

void load_in(QWebEngineView& view, QWebEngineProfile& profile, QUrl const& url, int& loaded)
{
    auto* page = new QWebEnginePage(&profile, &view);
    view.setPage(page);
    QObject::connect(page, &QWebEnginePage::loadFinished, &view, [url, &loaded](bool ok) {
        std::printf("loaded %s %lld%s\n", qPrintable(url.path()), static_cast<long long>(since_start.elapsed()),
            ok ? "" : " (failed)");
        if (++loaded == 2)
            std::printf("both loaded %lld\n", static_cast<long long>(since_start.elapsed()));
        std::fflush(stdout);
    });
    page->setUrl(url);
}

}

int main(int argc, char** argv)
{
    since_start.start();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: baseline_browser ORIGIN\n");
        return 2;
    }
    QUrl const origin(QString::fromLocal8Bit(argv[1]));
    int loaded = 0;
    // The views are declared after the profile, so they go first, as the engine wants.
    {
        QWebEngineProfile profile(QStringLiteral("baseline"));
        QWebEngineView main_view;
        main_view.resize(1280, 860);
        load_in(main_view, profile, origin, loaded);
        main_view.show();

        QWebEngineView orb_view;
        orb_view.setWindowTitle(QStringLiteral("Baseline orb"));
        orb_view.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        orb_view.setAttribute(Qt::WA_ShowWithoutActivating);
        orb_view.resize(40, 40);
        load_in(orb_view, profile, origin.resolved(QUrl(QStringLiteral("/app.html?orb=desktop"))), loaded);
        orb_view.show();

        return app.exec();
    }
}
