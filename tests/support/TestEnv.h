#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

// Per-test environment: a fresh temporary HOME (and XDG_CONFIG_HOME), message boxes answered
// from a queue, a fixed clock, reset globals, and an application object. finish() closes every
// window and reports unexpected or unanswered message boxes.
class TestEnv {
public:
    TestEnv();
    ~TestEnv();

    QString home() const;
    QString prefsFolder() const;     // $HOME/.config
    QString documentsFolder() const; // $HOME/Documents
    // Closes all windows, lets deferred deletes run; returns problems found ("" when none).
    QString finish();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Helpers for tests.
namespace TestFiles {
QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& data);
QByteArray scramble(const QByteArray& plain);
} // namespace TestFiles

// Makes every file write beyond `bytes` fail while it lives: root ignores permissions, but not
// the file size limit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long m_oldSoft = 0;
    void (*m_oldHandler)(int) = nullptr;
};

// Close all open windows and process deferred deletions.
void closeAllWindows();
void processDeferredDeletes();
