/*
 * Checks that a path built by ApiEndpoints reaches the network exactly as it was escaped. A small
 * loopback server stores the request line before it replies, so once the client's answer has been
 * awaited the line is there to compare. Segments that can travel are sent and compared first; then
 * the two dot segments are tried, which must fail without adding a line.
 */
#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// A plain loopback socket that keeps each request line as it arrived (the
// local test service decodes paths before it routes them) and answers 200.
class RequestLines {
public:
    RequestLines()
    {
        // No port is given, so the system picks a free one. base() reads it back, so the server
        // has to be listening before base() is called.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    buffer_ += socket->readAll();
                    // A request can arrive in pieces, so nothing is recorded until the blank line
                    // that ends the headers is in the buffer.
                    if (!buffer_.contains("\r\n\r\n"))
                        return;
                    lines_.append(QString::fromLatin1(buffer_.left(buffer_.indexOf("\r\n"))));
                    buffer_.clear();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    // disconnectFromHost sends what is still queued before it closes, so the
                    // answer is not cut off.
                    socket->disconnectFromHost();
                });
            }
        });
    }

    QUrl base() const { return QUrl(u"http://127.0.0.1:%1/api"_s.arg(server_.serverPort())); }
    const QStringList& lines() const { return lines_; }

private:
    QTcpServer server_;
    QByteArray buffer_;
    QStringList lines_;
};

TEST(ApiEndpointsOnTheWire, TheRequestLineCarriesExactlyThePathThatWasBuilt)
{
    RequestLines service;
    test::VirtualTime time;
    HttpClient client(HttpClientOptions{service.base()}, time);
    const QString prefix = u"/api/7/settings/clinical/collections/"_s;
    // A percent sign is itself escaped: "%2F" must go out as "%252F", or decoding it once would
    // turn it into a slash.
    const std::pair<QString, QString> cases[] = {
        {u"a/../b"_s, u"a%2F..%2Fb"_s},
        {u"x?y"_s, u"x%3Fy"_s},
        {u"a b#c"_s, u"a%20b%23c"_s},
        {u"%2F"_s, u"%252F"_s},
        {u"..%2F"_s, u"..%252F"_s},
        {u"...."_s, u"...."_s},
        {u"\u0639\u0644\u064a"_s, u"%D8%B9%D9%84%D9%8A"_s},
    };
    for (const auto& [segment, onTheWire] : cases) {
        const auto answer = test::await(client.get(ApiEndpoints::clinicalCollectionRoles(7, segment)));
        ASSERT_TRUE(answer) << segment.toStdString() << ": " << answer.error().message.toStdString();
        ASSERT_FALSE(service.lines().isEmpty());
        EXPECT_EQ(service.lines().last(), u"GET "_s + prefix + onTheWire + u"/ HTTP/1.1"_s) << segment.toStdString();
    }

    // URLs read "%2E" as ".", so a dot segment cannot travel as built: it is
    // refused before anything is sent, never sent one level up.
    const qsizetype sent = service.lines().size();
    for (const QString& segment : {u"."_s, u".."_s}) {
        const QString path = ApiEndpoints::clinicalCollectionRoles(7, segment);
        EXPECT_EQ(path, u"/7/settings/clinical/collections/"_s + QString(segment).replace(u'.', u"%2E"_s) + u'/');
        const auto answer = test::await(client.get(path));
        ASSERT_FALSE(answer) << segment.toStdString();
        EXPECT_EQ(answer.error().kind, HttpErrorKind::Unknown);
    }
    EXPECT_EQ(service.lines().size(), sent);
}

} // namespace
