/*
 * Hashes and checks the single line of the password file, which comes in two forms told apart by
 * its first byte. Lines starting with '$' are Argon2 PHC strings: their stated cost must pass
 * PhcString's limits before libsodium verifies them. Other lines are the earlier form, which is
 * decoded from Base64 four times and compared as text. Both forms ignore case, and every libsodium
 * entry point refuses when initialisation failed.
 */
#include "core/PasswordStore.h"

#include "core/PhcString.h"
#include "core/Settings.h"
#include "platform/Folders.h"

#include <QFileInfo>
#include <sodium.h>

namespace PasswordStore {
namespace {
bool sodiumReady() {
    // The function-local static runs sodium_init once, on the first call from any entry point, so
    // a failed init keeps hashing and verifying refused for the rest of the run.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool matchesCurrent(const QByteArray& stored, const QString& password) {
    // A line of crypto_pwhash_STRBYTES bytes or more is refused before parsing, because every
    // string libsodium writes, terminator included, fits in that many bytes.
    if (!sodiumReady() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    // The line names its own cost: refuse one that would freeze the program, without computing.
    const std::optional<PhcString::Params> params = PhcString::parse(stored);
    if (!params || !PhcString::withinBounds(*params))
        return false;
    // Lower-casing mirrors hash(), so a password typed in any case verifies against a line made
    // from its lower-cased form.
    const QByteArray secret = password.toLower().toUtf8();
    // crypto_pwhash_str_verify wants a zero-terminated string.
    const QByteArray line = stored + '\0';
    const bool ok = crypto_pwhash_str_verify(line.constData(), secret.constData(), secret.size()) == 0;
    sodium_memzero(const_cast<char*>(secret.constData()), secret.size());
    return ok;
}

bool matchesEarlier(const QByteArray& stored, const QString& password) {
    QByteArray text = stored;
    // CR and LF are removed again here, so the decoder never sees a line break even when the
    // caller passes an unstripped line.
    text.replace('\r', "").replace('\n', "");
    if (text.isEmpty())
        return false;
    // There are exactly four rounds: a line that decodes cleanly only three times fails on the
    // fourth. Any round that meets a character outside Base64 ends the match as false.
    for (int round = 0; round < 4; ++round) {
        auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        text = *decoded;
    }
    // The decoded bytes are read as UTF-8 and compared ignoring case, in step with the
    // lower-casing of the current form.
    return QString::fromUtf8(text).compare(password, Qt::CaseInsensitive) == 0;
}
} // namespace

QByteArray hash(const QString& password) {
    if (!sodiumReady())
        return {};
    const QByteArray secret = password.toLower().toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int rc =
        crypto_pwhash_str_alg(out, secret.constData(), secret.size(), OpsLimit, MemLimit, crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(const_cast<char*>(secret.constData()), secret.size());
    // The result is an empty array on failure, which storePassword reports as not hashed. On
    // success, out is zero-terminated, so the copy stops at the terminator.
    return rc == 0 ? QByteArray(out) : QByteArray();
}

// Every CR and LF is removed wherever it stands, so a file written as the line plus '\n' gives
// back exactly the hashed line.
QByteArray storedLine(QByteArray fileBytes) { return fileBytes.replace('\r', QByteArray()).replace('\n', QByteArray()); }

// The first byte alone decides the form; an empty line counts as Earlier and then fails to match.
Form formOf(const QByteArray& stored) { return stored.startsWith('$') ? Form::Current : Form::Earlier; }

bool matches(const QByteArray& stored, const QString& password) {
    return formOf(stored) == Form::Current ? matchesCurrent(stored, password) : matchesEarlier(stored, password);
}

QString filePath() {
    const QString folder = Folders::prefsFolder();
    // A folder that cannot be reached (a file in its place) gives no path: the gate must refuse
    // rather than report no password on file.
    return QFileInfo(folder).isDir() ? folder + u'/' + Settings::PasswordFileName : QString();
}

} // namespace PasswordStore
