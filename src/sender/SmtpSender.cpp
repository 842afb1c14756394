#include "SmtpSender.h"

#include "platform/Delay.h"

#include <curl/curl.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace lark::sender {

namespace {

void ensureCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Upload {
    const QByteArray* data;
    qsizetype pos = 0;
};

size_t readChunk(char* buffer, size_t size, size_t items, void* user)
{
    auto* up = static_cast<Upload*>(user);
    const size_t room = size * items;
    const size_t left = size_t(up->data->size() - up->pos);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, up->data->constData() + up->pos, n);
    up->pos += qsizetype(n);
    return n;
}

QString portReason(const QString& port)
{
    return QStringLiteral("SMTP Port が数値ではありません: \"%1\"").arg(port);
}

// What went wrong, in words a user can act on, followed by curl's own detail.
QString failureReason(CURLcode code, const char* detail, const QString& where, long response)
{
    QString what;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: what = QStringLiteral("ホスト名が見つかりません"); break;
    case CURLE_COULDNT_CONNECT: what = QStringLiteral("接続できません"); break;
    case CURLE_OPERATION_TIMEDOUT: what = QStringLiteral("応答がありません (タイムアウト)"); break;
    case CURLE_USE_SSL_FAILED: what = QStringLiteral("サーバーが STARTTLS を提供していません"); break;
    case CURLE_PEER_FAILED_VERIFICATION:
        what = QStringLiteral("サーバー証明書を検証できません (自己署名の証明書なら SMTP_VerifyCert=0 で検証を省略できます)");
        break;
    case CURLE_SSL_CONNECT_ERROR: what = QStringLiteral("TLS 接続に失敗しました"); break;
    case CURLE_LOGIN_DENIED: what = QStringLiteral("ログインが拒否されました"); break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING: what = QStringLiteral("通信が途中で切れました"); break;
    case CURLE_WEIRD_SERVER_REPLY: what = QStringLiteral("サーバーの応答が不正です"); break;
    default: what = QStringLiteral("送信に失敗しました"); break;
    }
    QString text = where + QStringLiteral(": ") + what;
    QString more = detail && *detail ? QString::fromUtf8(detail).trimmed() : QString::fromUtf8(curl_easy_strerror(code));
    if (response > 0)
        more += QStringLiteral(" (応答 %1)").arg(response);
    if (!more.isEmpty())
        text += QStringLiteral(" — ") + more;
    return text;
}

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

TlsUse tlsUseForPort(int port)
{
    switch (port) {
    case 25: return TlsUse::StartTlsRequired;
    case 465: return TlsUse::Implicit;
    case 587: return TlsUse::StartTlsWhenOffered;
    default: return TlsUse::None;
    }
}

Status SendSmtpMessage(const SmtpServer& server, const SmtpEnvelope& envelope, const QByteArray& message)
{
    bool isNumber = false;
    const int port = server.port.trimmed().toInt(&isNumber);
    if (!isNumber || port <= 0 || port > 65535)
        return makeError(portReason(server.port));
    const QString host = server.host.trimmed();
    if (host.isEmpty())
        return makeError(QStringLiteral("SMTP Host が設定されていません"));
    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);

    ensureCurl();
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl)
        return makeError(where + QStringLiteral(": SMTP セッションを作成できませんでした"));
    CURL* c = curl.get();

    const TlsUse tls = tlsUseForPort(port);
    const QString hostPart = host.contains(QChar(':')) && !host.startsWith(QChar('[')) ? QStringLiteral("[%1]").arg(host) : host;
    const QByteArray url = (tls == TlsUse::Implicit ? QByteArray("smtps://") : QByteArray("smtp://"))
        + hostPart.toUtf8() + ":" + QByteArray::number(port);
    const QByteArray from = "<" + envelope.from.trimmed().toUtf8() + ">";
    std::unique_ptr<curl_slist, SlistFree> rcpt(
        curl_slist_append(nullptr, ("<" + envelope.to.trimmed().toUtf8() + ">").constData()));
    const QByteArray user = server.user.trimmed().toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray caFile = server.caFile.toLocal8Bit();
    char errors[CURL_ERROR_SIZE] = {0};
    Upload upload{&message};

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(server.connectTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(server.stallTimeoutSeconds));
    switch (tls) {
    case TlsUse::StartTlsRequired: curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL)); break;
    case TlsUse::StartTlsWhenOffered: curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY)); break;
    case TlsUse::Implicit:
    case TlsUse::None: curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_NONE)); break;
    }
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, server.verifyCert ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, server.verifyCert ? 2L : 0L);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));

    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        long response = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response);
        return makeError(failureReason(code, errors, where, response));
    }
    return {};
}

Status sendSmtpMessageResponsive(const SmtpServer& server, const SmtpEnvelope& envelope, const QByteArray& message)
{
    ensureCurl();
    std::atomic<bool> done{false};
    Status result;
    std::thread worker([&] {
        result = SendSmtpMessage(server, envelope, message);
        done.store(true);
    });
    platform::waitUntil([&] { return done.load(); }, 10);
    worker.join();
    return result;
}

} // namespace lark::sender
