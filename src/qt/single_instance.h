#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vaxo::platform::qt {

using SecondInstanceHandler = std::function<void(std::vector<std::string> const& args, std::string const& cwd)>;

// Keeps one running program per user. The first launch holds a lock file and listens on a local
// socket, both named from the application identifier and kept in the per-user runtime folder
// ($XDG_RUNTIME_DIR, else a private folder under the temporary folder), so that different users
// (and tests with folders of their own) never meet. A later launch hands its working folder and
// arguments to the first one and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    SingleInstance(std::string const& identifier, SecondInstanceHandler handler);
    ~SingleInstance() override;

    // True when this launch is the first: the lock is taken (a stale one from a crashed program
    // is taken over). Also true when the lock cannot be made at all: the program then runs
    // without the service rather than not at all. Needs no QCoreApplication.
    bool claim();

    // The first launch: listens for later launches; the handler runs on the UI thread. Needs the
    // QCoreApplication. A socket left behind by a crashed program is removed first.
    void listen();

    // A later launch: looks for the first one (40 tries, 25 ms apart), lets it take the
    // foreground, sends the working folder and arguments and waits at most 10 s for them to be
    // taken. True when the first launch answered that it took them; the caller ends with exit
    // status 0 either way.
    bool hand_over(std::vector<std::string> const& args, std::string const& cwd);

    QString const& server_name() const { return m_server_name; }

private:
    void accept_connection();

    SecondInstanceHandler m_handler;
    QString m_folder;
    QString m_server_name;
    QString m_lock_path;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

}
