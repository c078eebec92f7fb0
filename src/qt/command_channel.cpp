#include "qt/command_channel.h"

#include "context/command_channel.h"
#include "qt/qt_conversions.h"

#include <QBuffer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace vaxo::platform::qt {

namespace {

    QByteArray scheme_name()
    {
        return to_qbytes(context::COMMAND_SCHEME);
    }

    void add_page_script(QWebEngineProfile& profile, QString const& name, std::string_view source)
    {
        QWebEngineScript script;
        script.setName(name);
        script.setSourceCode(to_qstring(source));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(true);
        profile.scripts()->insert(script);
    }

}

void register_command_scheme()
{
    if (QWebEngineUrlScheme::schemeByName(scheme_name()).name() == scheme_name())
        return;
    QWebEngineUrlScheme scheme(scheme_name());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so that pages of the https origin may call it; CORS, so that they may read the answer.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void install_command_channel(
    QWebEngineProfile& profile, std::shared_ptr<context::PermissionAuthority const> authority, PageServices services)
{
    auto* channel = new CommandChannel(std::move(authority), &profile);
    profile.installUrlSchemeHandler(scheme_name(), channel);
    add_page_script(profile, QStringLiteral("vaxo-invoke"), context::INVOKE_PAGE_SCRIPT);
    if (services.opener)
        add_page_script(profile, QStringLiteral("vaxo-opener"), context::OPENER_PAGE_SCRIPT);
    if (services.dialog)
        add_page_script(profile, QStringLiteral("vaxo-dialog"), context::DIALOG_PAGE_SCRIPT);
}

CommandChannel::CommandChannel(std::shared_ptr<context::PermissionAuthority const> authority, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent)
    , m_authority(std::move(authority))
{
}

void CommandChannel::requestStarted(QWebEngineUrlRequestJob* job)
{
    context::CommandCall call;
    call.name = context::command_name_from_path(to_std(job->requestUrl().path(QUrl::FullyDecoded)));
    call.origin = to_std(job->initiator().toString(QUrl::FullyEncoded));
    auto const answer = context::answer_command_call(*m_authority, call);

    auto* body = new QBuffer(job);
    body->setData(to_qbytes(answer.body));
    body->open(QIODevice::ReadOnly);
    job->reply(to_qbytes(answer.failed ? context::ERROR_CONTENT_TYPE : context::RESULT_CONTENT_TYPE), body);
}

}
