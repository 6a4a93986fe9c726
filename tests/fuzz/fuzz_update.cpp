// The update descriptor: any body gives three values, each the text between its tags, and a
// version decision; a descriptor written around a value gives that value back.
#include "FuzzCheck.h"

#include "help/UpdateDescriptor.h"

using namespace UpdateDescriptor;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    // The Update window reads the body as UTF-8.
    const QString content = QString::fromUtf8(fuzzInput(data, size));
    for (const QString& name : {QStringLiteral("CurrentVersion"), QStringLiteral("Description"), QStringLiteral("Free")}) {
        const QString value = returnValue(content, name);
        const qsizetype start = content.indexOf(startTag(name), 0, Qt::CaseInsensitive);
        if (!value.isEmpty()) {
            FUZZ_CHECK(start >= 0);
            FUZZ_CHECK(content.mid(start + startTag(name).size(), value.size()) == value);
            FUZZ_CHECK(content.mid(start + startTag(name).size() + value.size(), endTag(name).size())
                           .compare(endTag(name), Qt::CaseInsensitive) == 0);
            FUZZ_CHECK(!value.contains(endTag(name), Qt::CaseInsensitive));
        }
    }
    isCurrent(returnValue(content, QStringLiteral("CurrentVersion")), 1, 0, 0);
    isFree(returnValue(content, QStringLiteral("Free")));

    // The body taken as one element's value.
    const QString name = QStringLiteral("Description");
    if (!content.contains(endTag(name), Qt::CaseInsensitive))
        FUZZ_CHECK(returnValue(startTag(name) + content + endTag(name), name) == content);
    return 0;
}
