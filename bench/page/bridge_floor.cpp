// The web engine's own floor for a page request, with no Vaxo code: a page sets its document title
// and the program runs a script back in it at once, with nothing done in between. The page benchmark
// runs the same page in this program and in vaxo, so the difference is what vaxo adds.
//
//   bridge_floor URL
//
// The window is the orb's kind: small, frameless, above the others, shown without the focus. Every
// title that begins like a command gets one constant reply through window.__pcDone.
#include <QApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QWebEngineView view;
    view.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    view.setAttribute(Qt::WA_ShowWithoutActivating);
    view.resize(40, 40);
    QString const reply
        = QStringLiteral(R"(window.__pcDone&&window.__pcDone(null,{"ok":true,"text":"nothing found"}))");
    QWebEnginePage* const page = view.page();
    QObject::connect(page, &QWebEnginePage::titleChanged, page, [page, &reply](QString const& title) {
        if (title.startsWith(QLatin1String("vaxo-orb:")))
            page->runJavaScript(reply);
    });
    view.setUrl(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    return app.exec();
}
