// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/updater/updater.h"

#include "app/core/common/logger.h"
#include "app/core/common/timestamps.h"
#include "app/version.h"

#include <QDate>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>
#include <QTime>
#include <QTimer>

#include <stdexcept>

namespace ordivane {

namespace {

using json = nlohmann::json;
using std::chrono::microseconds;

// A required field of the release is missing; what() is the field's name in single quotes.
class MissingField : public std::runtime_error {
public:
    explicit MissingField(const char* name) : std::runtime_error(std::string("'") + name + "'") {}
};

// The release has a field of the wrong type, or is not an object at all.
class UnexpectedShape : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why http_get gave no answer. check_for_updates picks its log line by this value, and `network`
// also takes the failures that are neither a time-out nor a failed connection.
enum class FetchFailure { none, timed_out, connect, network };

// A release description is a few kilobytes, and even a release with a thousand assets stays
// far below this; a larger answer is not a release and is not held in memory.
constexpr qint64 MAX_ANSWER_BYTES = 8 * 1024 * 1024;

// Shared by the check during the transfer and the one after it, so both report the limit in the
// same words.
QString too_large_text(const QUrl& url) {
    return QStringLiteral("The answer from %1 is larger than %2 bytes").arg(url.host()).arg(MAX_ANSWER_BYTES);
}

// `error` is filled whenever `failure` is not none. `body` is filled only by a successful request
// without a sink; with one, the data is already in the sink.
struct FetchResult {
    FetchFailure failure = FetchFailure::none;
    QString error;
    QByteArray body;
};

// `request_sent`: whether the request reached the server it was last sent to. Socket failures
// that Qt has no code of its own for (network or host unreachable, access denied) all arrive as
// UnknownNetworkError; before the request went out they mean no connection could be made. A
// server that drops the connection before the request went out refused the TLS handshake: the
// Windows TLS backend (Schannel) reports a plain server that way, where OpenSSL reports a failed
// handshake.
bool is_connect_failure(QNetworkReply::NetworkError error, bool request_sent) {
    switch (error) {
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::RemoteHostClosedError:
        return !request_sent;
    // These name a step before any answer is possible: the lookup, the connection, the proxy or
    // the handshake. They count as connect failures whatever request_sent says.
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return true;
    default:
        return false;
    }
}

// One GET on this thread with its own manager and event loop. `inactivity` bounds the
// connection and each wait on the response (the request's transfer time-out restarts on every
// byte); `deadline`, when not zero, bounds the whole request, so an answer that trickles in
// still ends. Certificates are verified (Qt's default; never relaxed). Redirects are followed
// unless they would go from https to http. With `sink`, the body is streamed into it instead of
// being collected.
FetchResult http_get(const QUrl& url, std::chrono::milliseconds inactivity, std::chrono::milliseconds deadline,
                     QIODevice* sink = nullptr) {
    // Declared before the reply it will own. Everything the request needs lives in this call, so
    // the calling thread need not be running an event loop.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/vnd.github.v3+json");
    request.setRawHeader("User-Agent", QByteArray("Ordivane/") + version::APP_VERSION);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Zero would switch Qt's transfer time-out off, so an `inactivity` of 0 ms removes the limit
    // instead of failing at once.
    request.setTransferTimeout(static_cast<int>(inactivity.count()));

    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer whole_request;
    whole_request.setSingleShot(true);
    // abort() leaves the same cancel error whoever calls it. These flags record which of the
    // limits below caused it, so the result can name the real reason.
    bool deadline_passed = false;
    bool sink_failed = false;
    bool too_large = false;
    QObject::connect(&whole_request, &QTimer::timeout, reply, [&] {
        deadline_passed = true;
        reply->abort();
    });
    bool request_sent = false;
    // Qt tells that the request went out through this signal alone; the flag later separates a
    // lost connection from one that was never made.
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [&] { request_sent = true; });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&] {
        request_sent = false; // the next request goes to a server of its own
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        // With a sink, each arriving chunk is moved out at once, which keeps a large download out
        // of memory. After a failed write nothing more is written, as the file already has a gap.
        if (sink && !sink_failed) {
            const QByteArray chunk = reply->readAll();
            if (sink->write(chunk) != chunk.size()) {
                sink_failed = true;
                reply->abort();
            }
        } else if (!sink && reply->bytesAvailable() > MAX_ANSWER_BYTES) {
            // Without a sink nothing is read until the end, so bytesAvailable() is the whole body
            // so far and can be held against the limit while data still arrives.
            too_large = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (deadline.count() > 0) {
        whole_request.start(deadline);
    }
    // A reply that is already finished sends no further signal, and the loop would then have
    // nothing to end it.
    if (!reply->isFinished()) {
        loop.exec();
    }
    // Stopped before the result is worked out, so the deadline cannot abort a reply that is being
    // evaluated.
    whole_request.stop();
    // The thread was asked to quit (the window is closing): its event loops end early.
    const bool interrupted = !reply->isFinished();
    if (interrupted) {
        // The state was stored in `interrupted` first, because abort() itself makes the reply
        // finished.
        reply->abort();
    }

    // The order of the tests below matters. The causes this function knows for itself come before
    // Qt's error code, which shows them all as a cancel, and the HTTP status comes before the
    // general error, which Qt also sets for answers such as 404.
    FetchResult result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (interrupted) {
        result.failure = FetchFailure::network;
        result.error = QStringLiteral("The check was interrupted before %1 answered").arg(url.host());
    } else if (deadline_passed) {
        // This limit is on total time, so it can strike while bytes are still arriving; the text
        // therefore says "no complete answer" and gives the deadline, not the inactivity limit.
        result.failure = FetchFailure::timed_out;
        result.error = QStringLiteral("No complete answer from %1 within %2 seconds")
                           .arg(url.host())
                           .arg(std::chrono::duration<double>(deadline).count());
    } else if (error == QNetworkReply::TimeoutError ||
               (error == QNetworkReply::OperationCanceledError && !too_large && !sink_failed)) {
        // Qt 6.4 reports its transfer time-out as a cancel; every other cancel here is our own.
        result.failure = FetchFailure::timed_out;
        result.error = QStringLiteral("No answer from %1 within %2 seconds")
                           .arg(url.host())
                           .arg(std::chrono::duration<double>(inactivity).count());
    } else if (too_large) {
        result.failure = FetchFailure::network;
        result.error = too_large_text(url);
    } else if (sink_failed) {
        result.failure = FetchFailure::network;
        result.error = QStringLiteral("Could not write the download: %1").arg(sink->errorString());
    } else if (status.isValid() && status.toInt() >= 400) {
        // Built from the status so that the text carries the server's own code and phrase, as in
        // "404 Not Found for url: ...". The address is the reply's, which after a redirect is the
        // final one.
        result.failure = FetchFailure::network;
        result.error =
            QStringLiteral("%1 %2 for url: %3")
                .arg(status.toInt())
                .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(), reply->url().toString());
    } else if (error != QNetworkReply::NoError) {
        // Reached when no usable HTTP status explains the failure. request_sent then decides the
        // errors that can mean either a failed connection or a broken transfer.
        result.failure = is_connect_failure(error, request_sent) ? FetchFailure::connect : FetchFailure::network;
        result.error = reply->errorString();
    } else if (sink) {
        // Picks up bytes that no readyRead handler has taken. When there are none, both sizes are
        // 0 and the test passes.
        const QByteArray rest = reply->readAll();
        if (sink->write(rest) != rest.size()) {
            result.failure = FetchFailure::network;
            result.error = QStringLiteral("Could not write the download: %1").arg(sink->errorString());
        }
    } else {
        // Asks for one byte more than allowed to tell a full answer from an oversized one: 8388608
        // bytes pass, 8388609 are refused. This also covers data that arrived without another
        // readyRead.
        result.body = reply->read(MAX_ANSWER_BYTES + 1);
        if (result.body.size() > MAX_ANSWER_BYTES) {
            result.failure = FetchFailure::network;
            result.error = too_large_text(url);
            result.body.clear();
        }
    }
    // Deleted directly, since deleteLater() would need an event loop and this one has ended. The
    // texts and the body were copied into the result before.
    delete reply;
    return result;
}

QString to_qstring(const std::string& text) {
    return QString::fromStdString(text);
}

// An optional text field: absent (and null) give the fallback, a string is taken, anything
// else is the wrong type.
QString text_field(const json& object, const char* name, const QString& fallback) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) {
        return fallback;
    }
    if (!it->is_string()) {
        throw UnexpectedShape(std::string("field '") + name + "' is not a string");
    }
    return to_qstring(it->get<std::string>());
}

// Stricter than text_field: an absent field throws MissingField, and null counts as a wrong type
// instead of as absent. Callers log the two exceptions differently.
QString required_text(const json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end()) {
        throw MissingField(name);
    }
    if (!it->is_string()) {
        throw UnexpectedShape(std::string("field '") + name + "' is not a string");
    }
    return to_qstring(it->get<std::string>());
}

// Drops every leading lower-case v, not just one: "v1.4" and "vv1.4" both give "1.4". A capital V
// stays and makes the version unreadable later.
QString strip_leading_v(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text[start] == QLatin1Char('v')) {
        ++start;
    }
    return text.mid(start);
}

// A part of a version: blanks around it and a sign allowed, then decimal digits. Kept as
// sign and digits (leading zeros dropped) so any length compares correctly. Not QVersionNumber:
// it takes no blanks, signs or numbers beyond int, which the table tests require.
struct VersionNumber {
    // Stays false for zero, so that "-0" and "0" compare as equal.
    bool negative = false;
    QString digits;
};

// " 007 " becomes 7 and "-3" becomes a negative 3. An empty part or one with letters, such as
// "4-beta", throws, which makes the whole version unreadable.
VersionNumber parse_number(const QString& part) {
    static const QRegularExpression form(QStringLiteral(R"(^\s*([+-]?)([0-9]+)\s*$)"));
    const QRegularExpressionMatch match = form.match(part);
    if (!match.hasMatch()) {
        throw std::invalid_argument("invalid version part '" + to_std(part) + "'");
    }
    QString digits = match.captured(2);
    // Stops at one digit, so "000" becomes "0" and not an empty text. compare_numbers relies on
    // the zeros being gone, as it takes length for size.
    while (digits.size() > 1 && digits.front() == QLatin1Char('0')) {
        digits.remove(0, 1);
    }
    return {match.captured(1) == QStringLiteral("-") && digits != QStringLiteral("0"), digits};
}

int compare_numbers(const VersionNumber& a, const VersionNumber& b) {
    if (a.negative != b.negative) {
        return a.negative ? -1 : 1;
    }
    // Without leading zeros the longer text is the larger number, and texts of equal length sort
    // like their values. So 10 beats 9 by length, and 19 beats 12 by text order.
    int magnitude = 0;
    if (a.digits.size() != b.digits.size()) {
        magnitude = a.digits.size() < b.digits.size() ? -1 : 1;
    } else {
        const int order = a.digits.compare(b.digits);
        magnitude = order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // Both signs are equal here. Among negative numbers the larger magnitude is the smaller value,
    // so -10 comes before -9.
    return a.negative ? -magnitude : magnitude;
}

std::vector<VersionNumber> parse_version(const QString& text) {
    // A null text means no version was set at all and gets its own message. A merely empty one
    // splits into a single empty part, which parse_number rejects.
    if (text.isNull()) {
        throw std::invalid_argument("no version given");
    }
    std::vector<VersionNumber> numbers;
    // Empty parts are kept by split(), so "1..2" and "1.2." throw instead of being read as "1.2".
    for (const QString& part : strip_leading_v(text).split(QLatin1Char('.'))) {
        numbers.push_back(parse_number(part));
    }
    return numbers;
}

// Reads "last_check" in the form the cache writes (YYYY-MM-DDTHH:MM:SS with an optional
// fraction; hours or minutes alone and a date alone also do) as a local time, in
// microseconds since the epoch. Throws for anything else, a UTC offset included.
std::int64_t parse_last_check(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2})(?::(\d{2})(?::(\d{2})(?:\.(\d{6}|\d{3}))?)?)?)?(.*)$)"));
    static const QRegularExpression offset(QStringLiteral(R"(^(Z|[+-]\d{2}(:?\d{2}(:?\d{2}(\.\d+)?)?)?)$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        throw std::invalid_argument("Invalid isoformat string: '" + to_std(text) + "'");
    }
    const QString rest = match.captured(8);
    // The form's last group takes whatever follows the recognised part, so any text starting with
    // a date matches and the leftovers are judged here. In "10:00:00.1234" the fraction takes 123
    // and the remaining 4 makes the text invalid.
    if (!rest.isEmpty()) {
        if (offset.match(rest).hasMatch()) {
            throw std::invalid_argument("last check time carries a UTC offset: '" + to_std(text) + "'");
        }
        throw std::invalid_argument("Invalid isoformat string: '" + to_std(text) + "'");
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // Groups that did not take part in the match convert to 0, so a date alone means midnight and
    // "T10" means ten o'clock.
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // The pattern checks digits, not the calendar: 2023-02-30 or 25:00 gets this far and is turned
    // away here.
    if (!date.isValid() || !time.isValid()) {
        throw std::invalid_argument("Invalid date or time: '" + to_std(text) + "'");
    }
    QString fraction = match.captured(7);
    // Padding on the right scales a three-digit fraction to microseconds: "123" becomes 123000,
    // while "123456" stays as it is.
    const std::int64_t micros = fraction.isEmpty() ? 0 : fraction.leftJustified(6, QLatin1Char('0')).toLongLong();
    const QDateTime local(date, time, Qt::LocalTime);
    // The time was built without its fraction, so the milliseconds are whole seconds and the
    // fraction is added once, in microseconds.
    return local.toMSecsSinceEpoch() * 1000 + micros;
}

// Rounds down where C++ division rounds towards zero: -5400 / 86400 is 0, but here it gives -1.
// `b` must not be 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

InstallerKind native_installer_kind() {
    // Asked at run time, so one build of this module serves every system.
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("winnt")) {
        return InstallerKind::windows_setup;
    }
    if (kernel == QLatin1String("linux")) {
        return InstallerKind::debian_package;
    }
    // With this kind no asset is chosen, and read_release falls back to the release page.
    return InstallerKind::none;
}

QString debian_architecture() {
    const QString cpu = QSysInfo::currentCpuArchitecture();
    if (cpu == QLatin1String("x86_64")) {
        return QStringLiteral("amd64");
    }
    if (cpu == QLatin1String("i386")) {
        return QStringLiteral("i386");
    }
    return cpu; // arm64, riscv64, ... as Debian names them
}

// The first fitting name in the release's own order wins. An empty result means nothing fits, and
// callers must be ready for it.
QString choose_installer_asset(const QStringList& names, InstallerKind kind, const QString& architecture) {
    if (kind == InstallerKind::windows_setup) {
        for (const QString& name : names) {
            const QString lower = name.toLower();
            if (lower.endsWith(QStringLiteral(".exe")) && lower.contains(QStringLiteral("setup"))) {
                return name;
            }
        }
        return {};
    }
    if (kind == InstallerKind::debian_package) {
        QString any;
        for (const QString& name : names) {
            const QString lower = name.toLower();
            if (!lower.endsWith(QStringLiteral(".deb"))) {
                continue;
            }
            // Debian names a package name_version_architecture.deb; "all" fits every machine.
            const QString arch = lower.chopped(4).section(QLatin1Char('_'), -1);
            // "app_1.4.0_amd64.deb" loses its four-letter ending, and the text after the last
            // underscore, "amd64", is compared.
            if (arch == architecture.toLower() || arch == QLatin1String("all")) {
                return name;
            }
            // A name without an underscore states no architecture. The first such package is kept
            // as a fallback, used when no later name fits exactly. A package marked for another
            // architecture is passed over entirely.
            if (any.isEmpty() && !lower.contains(QLatin1Char('_'))) {
                any = name;
            }
        }
        return any;
    }
    return {};
}

// The cache name is relative, so the file is looked up in the process's working directory.
UpdateChecker::UpdateChecker()
    : UpdateChecker(QUrl(QString::fromLatin1(version::UPDATE_CHECK_URL)), QStringLiteral("update_cache.json")) {}

// Just the address of `clock` is kept, so the clock has to outlive the checker.
UpdateChecker::UpdateChecker(QUrl check_url, QString cache_file, const Clock& clock,
                             std::chrono::milliseconds check_deadline)
    : current_version_(QString::fromLatin1(version::APP_VERSION)), update_cache_file_(std::move(cache_file)),
      check_url_(std::move(check_url)), clock_(&clock), check_deadline_(check_deadline) {}

// True when the last recorded check is a day old or more, and also when the cache is absent or
// unreadable. It changes nothing; check_for_updates moves the time forward by rewriting the cache.
bool UpdateChecker::should_check_for_updates() const {
    if (!version::ENABLE_AUTO_UPDATE_CHECK) {
        app_logger().debug("Auto-update check is disabled");
        return false;
    }
    try {
        QFile file(update_cache_file_);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly)) {
                throw std::runtime_error(to_std(file.errorString()));
            }
            const json cache = json::parse(file.readAll().toStdString());
            if (!cache.is_object()) {
                throw std::runtime_error("update cache is not a JSON object");
            }
            // Stands in for a cache without the key. It lies far more than a day back, so the
            // check counts as due.
            QString last_check = QStringLiteral("2000-01-01T00:00:00");
            if (const auto it = cache.find("last_check"); it != cache.end()) {
                if (!it->is_string()) {
                    throw std::runtime_error("'last_check' is not a text");
                }
                last_check = to_qstring(it->get<std::string>());
            }
            const std::int64_t last_us = parse_last_check(last_check);
            const std::int64_t now_us =
                std::chrono::duration_cast<microseconds>(clock_->now().time_since_epoch()).count();
            // Negative when the recorded time lies in the future, for instance after the clock was
            // set back. That is less than a day too, so the check is skipped.
            const std::int64_t elapsed_us = now_us - last_us;
            constexpr std::int64_t day_us = 86400LL * 1000000LL;
            if (elapsed_us < day_us) {
                // Hours of the part below one day, as a day-and-rest split with a rest in
                // [0, 24 h): a time in the future reads as some hours of the day before.
                const std::int64_t elapsed_s = floor_div(elapsed_us, 1000000);
                // For a time 90 minutes ahead, elapsed_s is -5400, the whole days are -1 and the
                // rest is 81000 seconds, which logs as 22 hours.
                const std::int64_t hours = (elapsed_s - floor_div(elapsed_s, 86400) * 86400) / 3600;
                app_logger().debug("Update check skipped (last check: {}h ago)", hours);
                return false;
            }
        }
    } catch (const std::exception& error) {
        app_logger().warn("Error reading update cache: {}", error.what());
        // A damaged cache leads to a check instead of blocking it, and a completed check then
        // writes a fresh one.
        return true;
    }
    app_logger().debug("Should check for updates");
    return true;
}

// Fills the release fields in turn and throws at the first one that does not fit, so those before
// it already hold the new release's values.
void UpdateChecker::read_release(const json& release) {
    if (!release.is_object()) {
        throw UnexpectedShape("the response is not a JSON object");
    }
    // Cleared before any field is read. Should a later one throw, get_update_info cannot pair the
    // new version with the verdict of an earlier check.
    comparison_ = 0;
    latest_version_ = strip_leading_v(required_text(release, "tag_name"));
    release_notes_ = text_field(release, "body", QStringLiteral("No release notes available"));
    release_date_ = text_field(release, "published_at", QString(""));
    release_url_ = text_field(release, "html_url", QString(""));

    // Otherwise the address found by an earlier check would survive and hide the fallback below.
    download_url_.reset();
    json assets = json::array();
    if (const auto it = release.find("assets"); it != release.end()) {
        // A missing list is treated as empty, but one that is present must be an array; null is
        // refused as well.
        if (!it->is_array()) {
            throw UnexpectedShape("field 'assets' is not an array");
        }
        assets = *it;
    }
    QStringList names;
    for (const json& asset : assets) {
        if (!asset.is_object()) {
            throw UnexpectedShape("an asset is not a JSON object");
        }
        // One name is added per asset, in order, so that a position in `names` is also a position
        // in `assets`.
        names << required_text(asset, "name");
    }
    const QString chosen = choose_installer_asset(names, installer_kind_, debian_architecture());
    if (!chosen.isEmpty()) {
        // Should two assets share a name, this finds the first of them, which is also the one the
        // choice stopped at.
        const qsizetype index = names.indexOf(chosen);
        // Required of the chosen asset alone; the others may lack an address without failing the
        // check.
        download_url_ = required_text(assets.at(static_cast<std::size_t>(index)), "browser_download_url");
        app_logger().debug("Found installer: {}", to_std(chosen));
    }
    if (!download_url_) {
        download_url_ = release_url_;
        app_logger().debug("No installer asset found, using release page URL");
    }
}

// Fetches, parses, reads the fields, compares, then records the check. Each failure returns before
// the cache is written, so a failed attempt does not count as the day's check and
// should_check_for_updates still asks for one.
UpdateCheckResult UpdateChecker::check_for_updates(double timeout_seconds) {
    app_logger().info("Checking for updates...");
    // Seconds become whole milliseconds with the rest cut off: 2.5 gives 2500, and anything under
    // 0.001 gives 0.
    const auto timeout = std::chrono::milliseconds(static_cast<std::int64_t>(timeout_seconds * 1000.0));
    const FetchResult fetched = http_get(check_url_, timeout, check_deadline_);
    switch (fetched.failure) {
    case FetchFailure::timed_out:
        app_logger().error("Update check timed out");
        return {UpdateOutcome::failed, fetched.error};
    case FetchFailure::connect:
        app_logger().error("Could not connect to update server (check internet connection)");
        return {UpdateOutcome::failed, fetched.error};
    case FetchFailure::network:
        app_logger().error("Network error checking for updates: {}", to_std(fetched.error));
        return {UpdateOutcome::failed, fetched.error};
    case FetchFailure::none:
        break;
    }

    json release;
    try {
        // An empty body also lands in the handler, since it is not valid JSON.
        release = json::parse(fetched.body.toStdString());
    } catch (const json::parse_error& error) {
        const QString text = QStringLiteral("Invalid JSON in the response: %1").arg(QString::fromUtf8(error.what()));
        app_logger().error("Network error checking for updates: {}", to_std(text));
        return {UpdateOutcome::failed, text};
    }

    try {
        read_release(release);
    } catch (const MissingField& error) {
        // Caught ahead of the general handler, which would match this type too, and logged without
        // a trace.
        app_logger().error("Unexpected response format from GitHub API: {}", error.what());
        return {UpdateOutcome::failed, QString::fromUtf8(error.what())};
    } catch (const std::exception& error) {
        log_error_with_trace(std::string("Failed to check for updates: ") + error.what(), error);
        return {UpdateOutcome::failed, QString::fromUtf8(error.what())};
    }

    // latest_version_ is set, because read_release throws when it cannot fill it. An unreadable
    // version compares as 0 and is reported below as up to date.
    const int comparison = compare_versions(*latest_version_, current_version_);
    comparison_ = comparison;
    if (comparison > 0) {
        app_logger().info("Update available: v{} (current: v{})", to_std(*latest_version_), to_std(current_version_));
        save_update_cache(true);
        return {UpdateOutcome::newer, {}};
    }
    if (comparison == 0) {
        app_logger().info("Application is up to date (v{})", to_std(current_version_));
    } else {
        app_logger().info("Current version v{} is newer than latest release v{}", to_std(current_version_),
                          to_std(*latest_version_));
    }
    // Also recorded when there is nothing new, so that the next check waits a day in this case
    // too.
    save_update_cache(false);
    return {UpdateOutcome::not_newer, {}};
}

// Compares part by part as numbers and returns -1, 0 or 1 for the first difference: "1.10" is
// above "1.9", although it sorts before it as text.
int UpdateChecker::compare_versions(const QString& version1, const QString& version2) {
    try {
        const std::vector<VersionNumber> first = parse_version(version1);
        const std::vector<VersionNumber> second = parse_version(version2);
        const VersionNumber zero{false, QStringLiteral("0")};
        const size_t length = std::max(first.size(), second.size());
        for (size_t i = 0; i < length; ++i) {
            // The shorter version is padded with zeros, so "1.2" equals "1.2.0" and lies below
            // "1.2.1".
            const int order = compare_numbers(i < first.size() ? first[i] : zero, i < second.size() ? second[i] : zero);
            if (order != 0) {
                return order;
            }
        }
        return 0;
    } catch (const std::exception& error) {
        app_logger().error("Error comparing versions '{}' and '{}': {}", to_std(version1), to_std(version2),
                           error.what());
        // Versions that cannot be read count as equal, so an odd tag does not announce an update.
        return 0;
    }
}

// May be called at any time; before the first check the release fields are null texts and is_newer
// is false.
UpdateInfo UpdateChecker::get_update_info() const {
    UpdateInfo info;
    info.current_version = current_version_;
    info.latest_version = latest_version_.value_or(QString());
    info.download_url = download_url_.value_or(QString());
    info.release_url = release_url_.value_or(QString());
    info.release_notes = release_notes_.value_or(QString());
    info.release_date = release_date_.value_or(QString());
    info.is_newer = latest_version_ && comparison_ > 0;
    return info;
}

void UpdateChecker::save_update_cache(bool update_available) const {
    nlohmann::ordered_json cache;
    // Has to stay in a form parse_last_check reads, without a UTC offset. Otherwise the cache
    // would count as damaged at every start.
    cache["last_check"] = to_std(iso_timestamp(clock_->now()));
    cache["update_available"] = update_available;
    cache["latest_version"] = latest_version_ ? json(to_std(*latest_version_)) : json(nullptr);
    cache["current_version"] = to_std(current_version_);
    const std::string text = cache.dump(2, ' ', true);

    QSaveFile file(update_cache_file_);
    // The steps stop at the first failure, so an incomplete text is not committed and the earlier
    // cache remains. A failure is just logged, as the outcome of the check does not depend on it.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !file.commit()) {
        app_logger().warn("Failed to save update cache: {}", to_std(file.errorString()));
        return;
    }
    app_logger().debug("Update cache saved");
}

// A file that cannot be opened, a missing one included, gives nothing without a log entry. One
// that opens but holds no JSON object gives nothing and a warning.
std::optional<nlohmann::ordered_json> UpdateChecker::load_update_cache() const {
    QFile file(update_cache_file_);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    try {
        nlohmann::ordered_json cache = nlohmann::ordered_json::parse(file.readAll().toStdString());
        if (cache.is_object()) {
            return cache;
        }
        app_logger().warn("Error reading update cache: {}", "update cache is not a JSON object");
    } catch (const std::exception& error) {
        app_logger().warn("Error reading update cache: {}", error.what());
    }
    return std::nullopt;
}

// A file that is already gone counts as cleared; false means it is still there.
bool UpdateChecker::clear_update_cache() const {
    if (!QFile::exists(update_cache_file_)) {
        return true;
    }
    if (!QFile::remove(update_cache_file_)) {
        app_logger().warn("Failed to remove update cache {}", to_std(update_cache_file_));
        return false;
    }
    return true;
}

bool UpdateChecker::download_update(const QString& destination, double timeout_seconds) const {
    // Before a successful read_release there may be no address. The empty text makes an invalid
    // URL, which the test below turns down.
    const QUrl url(download_url_.value_or(QString()));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QStringLiteral("https") && scheme != QStringLiteral("http"))) {
        app_logger().error("Refusing to download update from '{}': not an http or https address",
                           to_std(download_url_.value_or(QString())));
        return false;
    }
    // Opened before the request, so an unwritable destination fails without any traffic. The data
    // gathers in a temporary file until commit().
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly)) {
        app_logger().error("Failed to download update: {}", to_std(file.errorString()));
        return false;
    }
    const auto timeout = std::chrono::milliseconds(static_cast<std::int64_t>(timeout_seconds * 1000.0));
    // An installer may take minutes; only a stalled download is given up.
    const FetchResult fetched = http_get(url, timeout, std::chrono::milliseconds(0), &file);
    if (fetched.failure != FetchFailure::none) {
        // Drops what has been written so far, so a broken download neither appears at the
        // destination nor replaces a file already there.
        file.cancelWriting();
        app_logger().error("Failed to download update: {}", to_std(fetched.error));
        return false;
    }
    // The file appears under its final name at this step, so a full disk or a locked target can
    // still fail the download here.
    if (!file.commit()) {
        app_logger().error("Failed to download update: {}", to_std(file.errorString()));
        return false;
    }
    app_logger().info("Update downloaded to {}", to_std(destination));
    return true;
}

} // namespace ordivane
