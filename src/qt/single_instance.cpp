#include "qt/single_instance.h"

#include "os/foreground.h"
#include "qt/qt_conversions.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QtEndian>

namespace vaxo::platform::qt {

namespace {

    constexpr int CONNECT_TRIES = 40;
    constexpr int CONNECT_PAUSE_MS = 25;
    constexpr int HAND_OVER_TIMEOUT_MS = 10'000;
    // A hand-over is a folder and a command line; anything far bigger is not one of ours.
    constexpr quint32 MAX_MESSAGE_BYTES = 1 << 20;
    constexpr char ACKNOWLEDGED = 'k';
    constexpr qint64 UNREADABLE_LOCK_GRACE_S = 5;

    QString per_user_folder()
    {
#if defined(_WIN32)
        // The temporary folder is the user's own on Windows; the runtime location there is the profile.
        return QDir::tempPath();
#else
        return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
    }

    QString server_name_in(QString const& folder, QString const& identifier)
    {
#if defined(_WIN32)
        // Named pipes share one namespace per machine: the user's folder keeps users apart.
        QByteArray const user = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
        return identifier + QStringLiteral("-sim-") + QString::fromLatin1(user);
#else
        return folder + QLatin1Char('/') + identifier + QStringLiteral("-sim.sock");
#endif
    }

    // The hand-over message: a 32-bit big-endian length, then the working folder and the arguments as
    // a Qt data stream.
    QByteArray encode_message(std::vector<std::string> const& args, std::string const& cwd)
    {
        QStringList list;
        for (auto const& arg : args)
            list.append(to_qstring(arg));
        QByteArray payload;
        QDataStream stream(&payload, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_6_0);
        stream << to_qstring(cwd) << list;
        QByteArray frame(4, '\0');
        qToBigEndian(static_cast<quint32>(payload.size()), frame.data());
        return frame + payload;
    }

    struct HandOver {
        std::vector<std::string> args;
        std::string cwd;
    };

    HandOver decode_message(QByteArray const& payload)
    {
        QString cwd;
        QStringList list;
        QDataStream stream(payload);
        stream.setVersion(QDataStream::Qt_6_0);
        stream >> cwd >> list;
        HandOver out;
        out.cwd = to_std(cwd);
        for (auto const& arg : list)
            out.args.push_back(to_std(arg));
        return out;
    }

}

SingleInstance::SingleInstance(std::string const& identifier, SecondInstanceHandler handler)
    : m_handler(std::move(handler))
    , m_folder(per_user_folder())
{
    QString const id = to_qstring(identifier);
    m_server_name = server_name_in(m_folder, id);
    m_lock_path = m_folder + QLatin1Char('/') + id + QStringLiteral("-sim.lock");
    m_lock = std::make_unique<QLockFile>(m_lock_path);
    // The lock lasts as long as the program runs; only a dead owner makes it stale.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    if (m_folder.isEmpty())
        return true;
    QDir().mkpath(m_folder);
    if (m_lock->tryLock(0))
        return true;
    // Any failure but a held lock leaves the program unguarded rather than not running.
    if (m_lock->error() != QLockFile::LockFailedError)
        return true;
    // tryLock has already taken over a lock whose owner is gone (a crashed program). A lock file
    // that names no owner at all (cut short by a crash or a full disk) would block every start
    // for good, so once it is clearly not one being written right now, it goes too.
    qint64 owner = 0;
    QString host;
    QString application;
    if (m_lock->getLockInfo(&owner, &host, &application))
        return false;
    QFileInfo const file(m_lock_path);
    if (file.exists() && file.lastModified().secsTo(QDateTime::currentDateTime()) < UNREADABLE_LOCK_GRACE_S)
        return false;
    return m_lock->removeStaleLockFile() && m_lock->tryLock(0);
}

void SingleInstance::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket that exists is a crashed program's.
    QLocalServer::removeServer(m_server_name);
    if (!m_server->listen(m_server_name)) {
        m_server.reset();
        return;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::accept_connection);
}

void SingleInstance::accept_connection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its message is dropped.
        QTimer::singleShot(HAND_OVER_TIMEOUT_MS + 5'000, socket, [socket] { socket->abort(); });
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() < 4)
                return;
            quint32 const length = qFromBigEndian<quint32>(buffer->constData());
            if (length > MAX_MESSAGE_BYTES) {
                socket->abort();
                return;
            }
            if (static_cast<quint32>(buffer->size()) - 4 < length)
                return;
            HandOver const message = decode_message(buffer->mid(4, static_cast<qsizetype>(length)));
            buffer->clear();
            if (m_handler)
                m_handler(message.args, message.cwd);
            socket->write(&ACKNOWLEDGED, 1);
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::hand_over(std::vector<std::string> const& args, std::string const& cwd)
{
    QLocalSocket socket;
    bool connected = false;
    for (int attempt = 0; attempt < CONNECT_TRIES && !connected; ++attempt) {
        if (attempt > 0)
            QThread::msleep(CONNECT_PAUSE_MS);
        socket.connectToServer(m_server_name);
        connected = socket.waitForConnected(CONNECT_PAUSE_MS);
        if (!connected)
            socket.abort();
    }
    if (!connected)
        return false;

    qint64 owner = 0;
    QString host;
    QString application;
    m_lock->getLockInfo(&owner, &host, &application);
    os::allow_set_foreground(owner);

    QDeadlineTimer const deadline(HAND_OVER_TIMEOUT_MS);
    socket.write(encode_message(args, cwd));
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return false;
    }
    // The first launch answers once its handler has run.
    while (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
        socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == ACKNOWLEDGED;
}

}
