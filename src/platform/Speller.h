#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>

class Hunspell;

// The spelling dictionary: Hunspell with the installed dictionary of the user's locale, else
// en_US. Loaded once, on first use. Without any dictionary every word counts as correct.
class Speller {
public:
    static Speller& instance();
    // Whether the dictionary has been loaded (or looked for) yet.
    static bool isLoaded();
    ~Speller();

    // False when no dictionary could be loaded.
    bool available() const { return m_hunspell != nullptr; }
    // The dictionary's name ("en_US"), empty when none is loaded.
    QString dictionary() const { return m_dictionary; }

    bool isCorrect(const QString& word);
    QStringList suggestions(const QString& word);

    // A word of a text: where it starts and how many characters it has.
    struct Word {
        qsizetype start;
        qsizetype length;
        bool operator==(const Word&) const = default;
    };
    // The words to check in text[from, to): runs of letters with apostrophes inside; words with
    // digits and very long runs are left out. from and to must not fall inside a word.
    static QList<Word> words(QStringView text, qsizetype from, qsizetype to);
    // Letters, digits and apostrophes: what a change must be widened over to reach a word's edges.
    static bool isWordCharacter(QChar c);

    // Where the dictionaries are looked for (/usr/share/hunspell); setting it drops the loaded one.
    static void setDictionaryFolder(const QString& folder);

private:
    Speller();
    void load();
    std::string encode(const QString& word) const;

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_dictionary;
    bool m_utf8 = true;
    QHash<QString, bool> m_known; // answers already given, so retyping a long text checks few words
};
