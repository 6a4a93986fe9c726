#include "platform/Speller.h"

#include <QFileInfo>
#include <QLocale>

#include <hunspell.hxx>

namespace {
QString& dictionaryFolder() {
    static QString folder = QStringLiteral("/usr/share/hunspell");
    return folder;
}

std::unique_ptr<Speller>& loaded() {
    static std::unique_ptr<Speller> speller;
    return speller;
}

// Words of the program's own texts that the dictionaries lack: its name, the name in the help
// text's credits, and the British spelling the help text uses.
const char* const ownWords[] = {"Domivo", "Mendel", "coloured"};

// Hunspell gives up on longer words; such a run is no word anyway.
constexpr qsizetype LongestWord = 60;

bool isApostrophe(QChar c) { return c == u'\'' || c == u'\u2019'; }
} // namespace

Speller& Speller::instance() {
    if (!loaded())
        loaded().reset(new Speller);
    return *loaded();
}

bool Speller::isLoaded() { return loaded() != nullptr; }

void Speller::setDictionaryFolder(const QString& folder) {
    dictionaryFolder() = folder;
    loaded().reset();
}

Speller::Speller() { load(); }

Speller::~Speller() = default;

void Speller::load() {
    const QString folder = dictionaryFolder();
    for (const QString& name : {QLocale().name(), QStringLiteral("en_US")}) {
        const QString aff = folder + u'/' + name + QStringLiteral(".aff");
        const QString dic = folder + u'/' + name + QStringLiteral(".dic");
        if (!QFileInfo(aff).isFile() || !QFileInfo(dic).isFile())
            continue;
        m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
        const QString encoding = QString::fromStdString(m_hunspell->get_dict_encoding()).toUpper();
        m_utf8 = encoding == QStringLiteral("UTF-8");
        if (!m_utf8 && encoding != QStringLiteral("ISO8859-1")) {
            m_hunspell.reset(); // an encoding this program cannot write: try the next dictionary
            continue;
        }
        m_dictionary = name;
        for (const char* word : ownWords)
            m_hunspell->add_with_affix(word, "Paris"); // so that the possessive ("Domivo's") passes too
        return;
    }
}

std::string Speller::encode(const QString& word) const {
    return m_utf8 ? word.toStdString() : word.toLatin1().toStdString();
}

bool Speller::isCorrect(const QString& word) {
    if (!m_hunspell)
        return true;
    const auto known = m_known.constFind(word);
    if (known != m_known.constEnd())
        return *known;
    bool correct = false;
    if (m_utf8)
        correct = m_hunspell->spell(word.toStdString());
    else // a word that the dictionary's encoding cannot hold is none of its words
        correct = QString::fromLatin1(word.toLatin1()) == word && m_hunspell->spell(encode(word));
    m_known.insert(word, correct);
    return correct;
}

QStringList Speller::suggestions(const QString& word) {
    QStringList out;
    if (!m_hunspell)
        return out;
    for (const std::string& s : m_hunspell->suggest(encode(word)))
        out << (m_utf8 ? QString::fromStdString(s) : QString::fromLatin1(s.data(), qsizetype(s.size())));
    return out;
}

bool Speller::isWordCharacter(QChar c) { return c.isLetterOrNumber() || c.isMark() || isApostrophe(c); }

QList<Speller::Word> Speller::words(QStringView text, qsizetype from, qsizetype to) {
    QList<Word> out;
    qsizetype i = from;
    while (i < to) {
        if (!isWordCharacter(text[i])) {
            ++i;
            continue;
        }
        qsizetype start = i;
        bool digits = false;
        while (i < to && isWordCharacter(text[i]))
            digits = text[i++].isDigit() || digits;
        qsizetype end = i;
        // Quotes around a word are not part of it.
        while (start < end && isApostrophe(text[start]))
            ++start;
        while (end > start && isApostrophe(text[end - 1]))
            --end;
        if (end > start && !digits && end - start <= LongestWord)
            out.append({start, end - start});
    }
    return out;
}
