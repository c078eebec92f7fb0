#pragma once

#include "qt/message_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QMessageBox>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>
#include <map>
#include <string>

namespace vaxo::testing {

// Generous: the web engine starts slowly on a busy machine.
inline constexpr int WAIT_MS = 30000;

// Runs the event loop until the condition holds or the time is up; the condition's last answer.
inline bool wait_until(std::function<bool()> const& condition, int timeout_ms = WAIT_MS)
{
    QDeadlineTimer const deadline(timeout_ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// The button of a message box with this label, or null.
inline QAbstractButton* button_labelled(QMessageBox& box, QString const& label)
{
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == label)
            return button;
    }
    return nullptr;
}

// The program's visible question with this title, or null.
inline QDialog* dialog_titled(QString const& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->objectName() == platform::qt::MessageDialogs::OBJECT_NAME
            && dialog->windowTitle() == title && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Makes the button's window the active one and waits until the button takes clicks: the program's
// dialogs keep their buttons disabled until they have been active for a second. True once it does.
inline bool wait_until_live(QAbstractButton& button)
{
    return wait_until([&] {
        if (!button.window()->isActiveWindow())
            button.window()->activateWindow();
        return button.isEnabled();
    });
}

// Clicks the button once its dialog takes answers; false when it never did.
inline bool click_when_live(QAbstractButton* button)
{
    if (button == nullptr || !wait_until_live(*button))
        return false;
    button->click();
    return true;
}

// A plain HTTP server on 127.0.0.1 for pages the tests write themselves.
class PageServer {
public:
    struct Page {
        std::string content_type = "text/html; charset=utf-8";
        std::string body;
        std::string extra_headers;
    };

    PageServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    void add(std::string const& path, Page page) { m_pages[path] = std::move(page); }
    void add_html(std::string const& path, std::string body)
    {
        Page page;
        page.body = std::move(body);
        add(path, std::move(page));
    }

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_server.serverPort()); }
    std::string url(std::string const& path) const { return origin() + path; }

private:
    void serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray& buffer = m_buffers[socket];
            buffer += socket->readAll();
            if (!buffer.contains("\r\n\r\n"))
                return;
            QList<QByteArray> const words = buffer.left(buffer.indexOf("\r\n")).split(' ');
            std::string path = words.size() > 1 ? words[1].toStdString() : "/";
            path = path.substr(0, path.find('?'));
            m_buffers.erase(socket);
            respond(socket, path);
        });
    }

    void respond(QTcpSocket* socket, std::string const& path)
    {
        auto const found = m_pages.find(path);
        std::string response;
        if (found == m_pages.end()) {
            response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            Page const& page = found->second;
            response = "HTTP/1.1 200 OK\r\nContent-Type: " + page.content_type
                + "\r\nContent-Length: " + std::to_string(page.body.size()) + "\r\nCache-Control: no-store\r\n"
                + page.extra_headers + "Connection: close\r\n\r\n" + page.body;
        }
        socket->write(response.data(), static_cast<qint64>(response.size()));
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::map<std::string, Page> m_pages;
    std::map<QTcpSocket*, QByteArray> m_buffers;
};

// The local HTTPS page server of the tests (tests/support/page_server.py) on a free port of
// 127.0.0.1, its certificate authority trusted in HOME's NSS database, where the web engine looks.
// Start it before the first web view of the process.
class HttpsPageServer {
public:
    HttpsPageServer()
        : m_folder(QDir::home().filePath(QStringLiteral("https-pages")))
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        m_server.start(QStringLiteral("python3"),
            { QStringLiteral(VAXO_TEST_SUPPORT_DIR "/page_server.py"), QStringLiteral("--port"),
                QString::number(m_port), QStringLiteral("--test-dir"), m_folder, QStringLiteral("--default-pages"),
                QStringLiteral(VAXO_TEST_SUPPORT_DIR "/pages"), QStringLiteral("--home"), QDir::homePath() });
        wait_until([this] {
            m_output += m_server.readAllStandardOutput();
            return m_output.contains("ready") || m_server.state() == QProcess::NotRunning;
        });
    }

    ~HttpsPageServer()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished();
    }

    bool ready() const { return m_output.contains("ready"); }
    std::string errors() { return m_server.readAllStandardError().toStdString(); }

    void add_html(std::string const& path, std::string const& body)
    {
        QDir().mkpath(m_folder + QStringLiteral("/pages"));
        QFile file(m_folder + QStringLiteral("/pages/") + QString::fromStdString(path).mid(1));
        if (file.open(QIODevice::WriteOnly))
            file.write(body.data(), static_cast<qint64>(body.size()));
    }

    std::string origin() const { return "https://127.0.0.1:" + std::to_string(m_port); }
    std::string url(std::string const& path) const { return origin() + path; }

private:
    QString m_folder;
    quint16 m_port = 0;
    QProcess m_server;
    QByteArray m_output;
};

}
