// Dialling hands the desktop "tel:" and the number exactly as logged,
// percent-encoded so that nothing in the number changes the URI's meaning.
#include "platform/dialler.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include "platform/linux/desktop_dialler.h"
#include "table_rows.h"

namespace zelkova::platform {
namespace {

// The number is a UTF-16 literal, so a row can hold characters outside ASCII. The expected URI is
// plain ASCII, because whatever is not a digit arrives there as percent escapes.
struct UriRow {
  const char* name;
  const char16_t* number;
  const char* uri;
};

class TelUriTest : public ::testing::TestWithParam<UriRow> {};

// Three checks work together: the encoded text, the scheme, and the way back. The mid(4) skips the
// four characters of "tel:", so "tel:%2B8613800138000" decodes from "%2B8613800138000" to
// "+8613800138000".
TEST_P(TelUriTest, EncodesTheWholeNumber) {
  const QString number = QString::fromUtf16(GetParam().number);
  const QUrl uri = TelUri(number);
  ASSERT_TRUE(uri.isValid()) << uri.errorString().toStdString();
  EXPECT_EQ(uri.toString(QUrl::FullyEncoded).toStdString(), GetParam().uri);
  EXPECT_EQ(uri.scheme(), QStringLiteral("tel"));
  // The handler decodes the number back exactly.
  EXPECT_EQ(QUrl::fromPercentEncoding(uri.toString(QUrl::FullyEncoded).mid(4).toUtf8()), number);
}

// An unescaped "#" would start a fragment and "?" a query, cutting the number short. A character
// outside ASCII is escaped by its UTF-8 bytes: 中 is E4 B8 AD, hence "%E4%B8%AD".
INSTANTIATE_TEST_SUITE_P(
    Numbers, TelUriTest,
    ::testing::Values(UriRow{"digits", u"13800138000", "tel:13800138000"},
                      UriRow{"as_logged", u"(010) 1234-5678", "tel:%28010%29%201234-5678"},
                      UriRow{"international", u"+8613800138000", "tel:%2B8613800138000"},
                      UriRow{"service_code", u"*#06#", "tel:%2A%2306%23"},
                      UriRow{"query_and_path", u"1?a=b/c", "tel:1%3Fa%3Db%2Fc"},
                      UriRow{"percent", u"100%", "tel:100%25"},
                      UriRow{"chinese", u"中国", "tel:%E4%B8%AD%E5%9B%BD"}),
    ::zelkova::testing::RowName());

// Receives what the desktop would have been asked to open.
class TelHandler : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  // Must stay a slot taking one QUrl: QDesktopServices finds it by the name "Open" given at
  // registration.
  void Open(const QUrl& url) { opened.append(url); }
};

TEST(DesktopDialler, HandsTheUriToTheTelHandler) {
  TelHandler handler;
  QDesktopServices::setUrlHandler(QStringLiteral("tel"), &handler, "Open");
  DesktopDialler dialler;
  EXPECT_TRUE(dialler.Dial(QStringLiteral("(010) 1234-5678")));
  // The registration holds for the whole process, so it is undone before the ASSERT below can
  // leave the test early.
  QDesktopServices::unsetUrlHandler(QStringLiteral("tel"));
  ASSERT_EQ(handler.opened.size(), 1);
  EXPECT_EQ(handler.opened[0].toString(QUrl::FullyEncoded),
            QStringLiteral("tel:%28010%29%201234-5678"));
}

}  // namespace
}  // namespace zelkova::platform

#include "dialler_test.moc"
