// Players anywhere: the seal every message carries, the link and the page's policy, and the
// relay against a real Mosquitto on 127.0.0.1: the newest board retained and signed, a broker
// restarted while calling, a refusal said, and a flood of claims bounded.
#include "books.h"
#include "booksinplay.h"
#include "brokerrig.h"
#include "claims.h"
#include "fakes.h"
#include "mqttrelay.h"
#include "phoneclaims.h"
#include "relaylink.h"
#include "relaysharing.h"
#include "seal.h"
#include "ticketcode.h"
#include "ticketdeal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <mosquitto.h>

#include <sys/stat.h>

namespace {
const QByteArray SeedA(32, 'a');
const QByteArray SeedB(32, 'b');

// A player's or an onlooker's client: subscribes, and keeps what comes, retained or not.
class Listener
{
public:
    Listener(quint16 port, const QByteArray &topic, const char *user = nullptr, const char *password = nullptr)
    {
        mosquitto_lib_init();
        client = mosquitto_new(nullptr, true, this);
        mosquitto_message_callback_set(client, [](mosquitto *, void *self, const mosquitto_message *m) {
            static_cast<Listener *>(self)->got.append(
                {QByteArray(m->topic), QByteArray(static_cast<const char *>(m->payload), m->payloadlen)});
        });
        if (user)
            mosquitto_username_pw_set(client, user, password);
        connected = mosquitto_connect(client, "127.0.0.1", port, 30) == MOSQ_ERR_SUCCESS;
        if (connected && !topic.isEmpty())
            mosquitto_subscribe(client, nullptr, topic.constData(), 1);
    }
    ~Listener() { mosquitto_destroy(client); }

    bool waitFor(const std::function<bool()> &done, int ms = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > ms)
                return false;
            mosquitto_loop(client, 20, 1);
            QCoreApplication::processEvents();
        }
        return true;
    }
    void publish(const QByteArray &topic, const QByteArray &payload)
    {
        mosquitto_publish(client, nullptr, topic.constData(), int(payload.size()), payload.constData(), 0, false);
        mosquitto_loop(client, 0, 1);
    }
    // The newest message on a topic that opens with key, its text; empty when none does.
    QByteArray opened(const QByteArray &key, const QByteArray &topic) const
    {
        for (auto it = got.crbegin(); it != got.crend(); ++it) {
            QByteArray text;
            if (it->first == topic && Seal::open(key, topic, it->second, &text))
                return text;
        }
        return QByteArray();
    }

    bool connected = false;
    QList<QPair<QByteArray, QByteArray>> got;

private:
    mosquitto *client = nullptr;
};

QJsonObject bodyOf(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object().value(QStringLiteral("body")).toObject();
}

// Relay hooks that keep the newest state, for a test on the window's thread.
struct Watch
{
    std::mutex lock;
    Relay::State state;
    std::vector<Relay::Link> seen;
    Relay::Hooks hooks()
    {
        Relay::Hooks h;
        h.stateChanged = [this](const Relay::State &s) {
            std::lock_guard<std::mutex> hold(lock);
            state = s;
            seen.push_back(s.link);
        };
        return h;
    }
    Relay::State now()
    {
        std::lock_guard<std::mutex> hold(lock);
        return state;
    }
};
} // namespace

class TestRelay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(state.isValid());
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
        qputenv("HOME", state.filePath(QStringLiteral("home")).toUtf8());
    }

    // What a page accepts: only the caller's signature over that very topic and text.
    void sealOpensOnlyForItsKeyAndTopic_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("topic");
        QTest::addColumn<int>("flip"); // a byte changed, -1 none
        QTest::addColumn<bool>("opens");
        const QByteArray a = Seal(SeedA).publicKey();
        const QByteArray b = Seal(SeedB).publicKey();
        QTest::newRow("as sealed") << a << QByteArray("game/board") << -1 << true;
        QTest::newRow("another key") << b << QByteArray("game/board") << -1 << false;
        QTest::newRow("another topic") << a << QByteArray("game/books") << -1 << false;
        QTest::newRow("signature changed") << a << QByteArray("game/board") << 3 << false;
        QTest::newRow("sequence changed") << a << QByteArray("game/board") << 70 << false;
        QTest::newRow("body changed") << a << QByteArray("game/board") << 100 << false;
    }
    void sealOpensOnlyForItsKeyAndTopic()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, topic);
        QFETCH(int, flip);
        QFETCH(bool, opens);
        Seal seal(SeedA);
        QByteArray sealed = seal.seal("game/board", 1234567, R"({"calls":[5,17,90],"state":"calling"})");
        if (flip >= 0)
            sealed[flip] = char(sealed[flip] ^ 1);
        QByteArray text;
        QCOMPARE(Seal::open(key, topic, sealed, &text), opens);
        if (opens)
            QCOMPARE(text, QByteArray(R"({"seq":1234567,"body":{"calls":[5,17,90],"state":"calling"}})"));
        QVERIFY(!Seal::open(key, topic, sealed.left(Seal::SignatureBytes)));
    }

    // A caller started again, even with its clock set back, never reuses a sequence.
    void sequenceNeverGoesBack()
    {
        Seal seal(SeedA);
        const qint64 now = 1'800'000'000'000;
        const std::uint64_t first = seal.next(now);
        QCOMPARE(first, std::uint64_t(now) * 1000);
        QCOMPARE(seal.next(now), first + 1);
        QCOMPARE(seal.next(now - 60000), first + 2);
        QVERIFY(seal.next(now + 1) > first + 2);
    }

    void brokerAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("wss with port") << "wss://bingo.example.org:8081" << true;
        QTest::newRow("ws, loopback") << "ws://127.0.0.1:9001" << true;
        QTest::newRow("ws, IPv6") << "ws://[::1]:9001" << true;
        QTest::newRow("http") << "http://bingo.example.org:9001" << false;
        QTest::newRow("no host") << "wss://:9001" << false;
        QTest::newRow("a user in it") << "wss://caller:secret@bingo.example.org" << false;
        QTest::newRow("a query") << "wss://bingo.example.org/?x=1" << false;
        QTest::newRow("a fragment") << "wss://bingo.example.org/#k" << false;
        QTest::newRow("a space") << "wss://bingo example.org" << false;
        QTest::newRow("empty") << "" << false;
    }
    void brokerAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QUrl url;
        QString why;
        QCOMPARE(relaylink::brokerAddress(text, url, why), taken);
        QCOMPARE(why.isEmpty(), taken);
    }

    // The link carries the game's identity and the tickets; the password never.
    void linkAndPolicy()
    {
        const QByteArray key = Seal(SeedA).publicKey();
        const QByteArray topic = relaylink::topicOf(key);
        QVERIFY(topic.startsWith("tabro-kalvor/"));
        QCOMPARE(topic.size(), 13 + 43);
        QVERIFY(!topic.contains('+') && !topic.contains('#') && !topic.contains('='));

        RelaySettings settings;
        settings.host = QStringLiteral("bingo.example.org");
        settings.password = QStringLiteral("hunter2");
        settings.players = QStringLiteral("wss://bingo.example.org:8081");
        QString why;
        QVERIFY2(settings.usable(why), qPrintable(why));
        QCOMPARE(settings.pageAddress(), QStringLiteral("https://bingo.example.org:8081/"));
        const QString link = relaylink::playersLink(settings.pageAddress(), settings.playersAddress(), key,
                                                    {QStringLiteral("8QB-2222-V"), QStringLiteral("8QB-2223-T")});
        QCOMPARE(link, QStringLiteral("https://bingo.example.org:8081/#b=wss%3A%2F%2Fbingo.example.org%3A8081&k=")
                           + QString::fromLatin1(topic.mid(13)) + QStringLiteral("&t=8QB-2222-V,8QB-2223-T"));
        QVERIFY(!link.contains(QStringLiteral("hunter2")));

        // Without a players' address, the broker's own WebSocket listener serves page and game.
        RelaySettings plain;
        plain.host = QStringLiteral("10.1.2.3");
        QCOMPARE(plain.playersAddress(), QStringLiteral("ws://10.1.2.3:9001"));
        QCOMPARE(plain.pageAddress(), QStringLiteral("http://10.1.2.3:9001/"));

        const QUrl players(QStringLiteral("wss://bingo.example.org:8081/mqtt"));
        QVERIFY(relaylink::contentPolicy(players).contains(QStringLiteral("connect-src wss://bingo.example.org:8081;")));
        const QByteArray index = relaylink::exportedIndex(
            "<meta charset=\"utf-8\">\n<link rel=\"stylesheet\" href=\"/page.css\">\n"
            "<script src=\"/tickets.js\" defer></script>\n<script src=\"/page.js\" defer></script>",
            players);
        QVERIFY(index.contains("http-equiv=\"Content-Security-Policy\""));
        QVERIFY(index.contains("href=\"./page.css\""));
        QVERIFY(!index.contains("\"/"));
        QVERIFY(index.indexOf("relay.js") < index.indexOf("page.js"));
        QVERIFY(index.indexOf("tickets.js") < index.indexOf("relay.js"));
    }

    void settingsKeptWhole_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        RelaySettings full;
        full.host = QStringLiteral("bingo.example.org");
        full.port = 8883;
        full.tls = true;
        full.user = QStringLiteral("caller");
        full.password = QStringLiteral("pass word\nwith a line");
        QTest::newRow("written") << full.text() << true;
        QTest::newRow("a later version's line") << QByteArray("tabro-kalvor relay 1\nhost h\ncolour red\nend\n") << true;
        QTest::newRow("cut short") << full.text().left(40) << false;
        QTest::newRow("another file") << QByteArray("tabro-kalvor books 1\nend\n") << false;
        QTest::newRow("port 0") << QByteArray("tabro-kalvor relay 1\nport 0\nend\n") << false;
        QTest::newRow("port 65536") << QByteArray("tabro-kalvor relay 1\nport 65536\nend\n") << false;
        QTest::newRow("too long") << QByteArray("tabro-kalvor relay 1\n") + QByteArray(20000, 'x') + "\nend\n" << false;
    }
    void settingsKeptWhole()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        RelaySettings settings;
        QString why;
        QCOMPARE(RelaySettings::parse(text, settings, why), read);
        if (read) {
            RelaySettings again;
            QVERIFY(RelaySettings::parse(settings.text(), again, why));
            QVERIFY(again == settings);
        }
    }

    // A late page gets the newest board at once from the broker, signed by the game's key;
    // stopped and started again (its retained board lost), the broker gets the newest again.
    void brokerRestartedGetsTheNewestBoard()
    {
        BrokerRig broker;
        Watch watch;
        const QByteArray topic = relaylink::topicOf(Seal(SeedA).publicKey());
        auto relay = std::make_unique<MqttRelay>(SeedA, topic, Relay::Broker{QStringLiteral("127.0.0.1"), broker.port, false, QString(), QString()},
                                                 watch.hooks());
        relay->publish("board", R"({"calls":[7]})", true);
        QTRY_VERIFY_WITH_TIMEOUT(watch.now().link == Relay::Link::Connected, 10000);
        const QByteArray key = Seal(SeedA).publicKey();
        {
            Listener late(broker.port, topic + "/board");
            QVERIFY(late.waitFor([&] { return !late.opened(key, topic + "/board").isEmpty(); }));
            QCOMPARE(bodyOf(late.opened(key, topic + "/board")).value(QStringLiteral("calls")).toArray().size(), 1);
            QVERIFY(late.opened(Seal(SeedB).publicKey(), topic + "/board").isEmpty());
        }

        broker.stop();
        QTRY_VERIFY_WITH_TIMEOUT(watch.now().link == Relay::Link::Waiting, 10000);
        QVERIFY(!watch.now().why.isEmpty());
        QVERIFY(watch.now().retryIn >= 1);
        relay->publish("board", R"({"calls":[7,8]})", true);
        relay->publish("board", R"({"calls":[7,8,9]})", true);
        QVERIFY(broker.start());
        QTRY_VERIFY_WITH_TIMEOUT(watch.now().link == Relay::Link::Connected, 15000);
        Listener back(broker.port, topic + "/board");
        QVERIFY(back.waitFor([&] { return !back.opened(key, topic + "/board").isEmpty(); }));
        QCOMPARE(bodyOf(back.opened(key, topic + "/board")).value(QStringLiteral("calls")).toArray().size(), 3);
        QVERIFY(back.got.size() == 1); // the newest only, not the boards missed on the way
    }

    void refusedSaysWhy()
    {
        // An empty password file: the broker refuses every user name it is given.
        QTemporaryFile none;
        QVERIFY(none.open());
        BrokerRig broker("password_file " + none.fileName().toUtf8() + "\n");
        Watch watch;
        MqttRelay relay(SeedA, "tabro-kalvor/x", Relay::Broker{QStringLiteral("127.0.0.1"), broker.port, false,
                                                                QStringLiteral("caller"), QStringLiteral("wrong")},
                        watch.hooks());
        QTRY_VERIFY_WITH_TIMEOUT(watch.now().link == Relay::Link::Waiting, 10000);
        QVERIFY2(watch.now().why.contains(QStringLiteral("refused")), qPrintable(watch.now().why));
        QVERIFY(!watch.now().why.contains(QStringLiteral("wrong")));
    }

    // Across the internet the caller's password goes over TLS: it connects only to a
    // certificate for the name it dialled, from an authority it trusts (the system's, or the
    // folder SSL_CERT_DIR names), and otherwise says why, never sending the password.
    void tlsTrustsOnlyItsBrokersCertificate_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("authorityTrusted");
        QTest::addColumn<bool>("connects");
        QTest::newRow("its name, its authority trusted") << QStringLiteral("localhost") << true << true;
        QTest::newRow("its authority unknown") << QStringLiteral("localhost") << false << false;
        QTest::newRow("another name") << QStringLiteral("127.0.0.1") << true << false;
    }
    void tlsTrustsOnlyItsBrokersCertificate()
    {
        QFETCH(QString, host);
        QFETCH(bool, authorityTrusted);
        QFETCH(bool, connects);
        QTemporaryDir pki;
        QProcess make;
        make.start(QStringLiteral("bash"), {QStringLiteral(TK_TESTS "/certificates.sh"), pki.path()});
        QVERIFY(make.waitForFinished(30000) && make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0);
        BrokerRig broker("certfile " + pki.filePath(QStringLiteral("broker.pem")).toUtf8() + "\nkeyfile "
                         + pki.filePath(QStringLiteral("broker.key")).toUtf8() + "\n");
        if (authorityTrusted)
            qputenv("SSL_CERT_DIR", pki.filePath(QStringLiteral("trusted")).toUtf8());
        Watch watch;
        MqttRelay relay(SeedA, "tabro-kalvor/x", Relay::Broker{host, broker.port, true, QStringLiteral("caller"), QStringLiteral("secret")},
                        watch.hooks());
        qunsetenv("SSL_CERT_DIR");
        const Relay::Link ends = connects ? Relay::Link::Connected : Relay::Link::Waiting;
        QTRY_VERIFY_WITH_TIMEOUT(watch.now().link == ends, 15000);
        if (!connects)
            QVERIFY2(watch.now().why.contains(QStringLiteral("certificate")), qPrintable(watch.now().why));
    }

    // What the host types: names one a line, or how many players; nothing else deals.
    void playersTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("names") << "Asha\n\n  Ben  Roy \n" << QStringList{QStringLiteral("Asha"), QStringLiteral("Ben Roy")};
        QTest::newRow("a number") << " 3 " << QStringList{QStringLiteral("Player 1"), QStringLiteral("Player 2"),
                                                          QStringLiteral("Player 3")};
        QTest::newRow("control characters") << QStringLiteral("A\x1b[31msha") << QStringList{QStringLiteral("A[31msha")};
        QTest::newRow("none") << "\n \n" << QStringList();
        QTest::newRow("zero") << "0" << QStringList();
        QTest::newRow("too many") << QString::number(TicketDeal::MaxPlayers + 1) << QStringList();
    }
    void playersTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QStringList read;
        QString why;
        QCOMPARE(TicketDeal::players(typed, read, why), !names.isEmpty());
        QCOMPARE(read.isEmpty() ? QStringList() : read, names);
        QCOMPARE(why.isEmpty(), !names.isEmpty());
    }

    // A dealt book is in play as dealt, holds every ticket handed out and no more strips than
    // they need, and each player's tickets are theirs alone.
    void dealtBookInPlay()
    {
        QTemporaryDir folder;
        QStringList names;
        for (int i = 0; i < 13; ++i)
            names << QStringLiteral("=cmd|' /C calc'!A%1").arg(i);
        TicketDeal deal;
        QString why;
        QVERIFY2(TicketDeal::deal(names, 2, folder.path(), [](std::uint32_t) { return 77u; }, deal, why), qPrintable(why));
        QCOMPARE(deal.book, 77u);
        QCOMPARE(deal.strips, 5); // 26 tickets: 4 strips and 2 over
        BookList books(folder.path());
        QVERIFY(books.load(why));
        QCOMPARE(int(books.books().size()), 1);
        QVERIFY(books.books().front().dealt);
        QCOMPARE(books.books().front().strips, 5);
        QSet<QString> seen;
        for (const TicketDeal::Hand &hand : deal.hands) {
            QCOMPARE(hand.codes.size(), 2);
            for (const QString &code : hand.codes) {
                TicketCode parsed;
                QVERIFY(TicketCode::parse(code, parsed, why));
                QCOMPARE(parsed.book, 77u);
                QVERIFY(int(parsed.serial) < deal.strips * TicketsPerStrip);
                QVERIFY(!seen.contains(code));
                seen.insert(code);
            }
        }
        // A name a spreadsheet would run as a formula is written as text.
        const QString csv = deal.csv();
        QVERIFY(csv.startsWith(QStringLiteral("name,tickets,link\n'=cmd|")));
        QVERIFY(!csv.contains(QStringLiteral("\n=")));
        // The next deal is a book never in play before; a refused one writes nothing.
        TicketDeal second;
        QVERIFY(TicketDeal::deal(names.mid(0, 1), 1, folder.path(), [](std::uint32_t) { return 77u; }, second, why));
        QCOMPARE(second.book, 78u);
        QCOMPARE(second.strips, 1);
        QVERIFY(!TicketDeal::deal(names, TicketDeal::MaxEach + 1, folder.path(), [](std::uint32_t) { return 0u; },
                                  second, why));
        QVERIFY(books.load(why));
        QCOMPARE(int(books.books().size()), 2);
    }

    void backoffGrowsToItsCap()
    {
        const int expected[] = {1, 1, 2, 4, 8, 16, 30, 30};
        for (int failures = 0; failures < 8; ++failures)
            QCOMPARE(MqttRelay::backoff(failures), expected[failures]);
    }

    // The whole caller's side: its key kept private, the board and the books published,
    // a player's claim admitted as in the hall and answered to that page, and a flood of
    // claims from the broker's players bounded for all tickets together.
    void claimsFromAnywhere()
    {
        BrokerRig broker;
        BookList books(QDir(state.path()).filePath(QStringLiteral("tabro-kalvor")));
        QString why;
        QVERIFY2(books.add({4321, 100, Paper::A4, 1'800'000'000'000, true}, why), qPrintable(why));

        GameRig rig;
        PhoneClaims claims;
        claims.follow(rig.game.identity());
        BooksInPlay inPlay(books.path().section(QLatin1Char('/'), 0, -2));
        RelaySharing sharing(rig.game, claims, inPlay, ":root{}\n");
        RelaySettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = broker.port;
        QVERIFY2(sharing.setSettings(settings, why), qPrintable(why));
        QVERIFY2(sharing.setOn(true, why), qPrintable(why));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(RelaySharing::keyPath()).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);
        QCOMPARE(::stat(QFile::encodeName(RelaySharing::settingsPath()).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);
        QTRY_VERIFY_WITH_TIMEOUT(sharing.reaching(), 10000);

        const QByteArray key = sharing.publicKey(why);
        const QByteArray topic = relaylink::topicOf(key);
        rig.game.cmdStart_Click();
        // A ticket of the book whose Early Five the last call completes: a claim that may win.
        QString code;
        while (code.isEmpty() && rig.game.calls().size() < 90) {
            rig.tick();
            for (std::uint32_t serial = 0; serial < 600 && code.isEmpty(); ++serial) {
                for (const Verdict &verdict : rig.game.checkClaim(ClaimTicket::of(TicketCode{4321, serial}))) {
                    if (verdict.prize == Prize::EarlyFive && verdict.kind == Verdict::Valid)
                        code = TicketCode{4321, serial}.text();
                }
            }
        }
        QVERIFY(!code.isEmpty());
        const int at = int(rig.game.calls().size());
        Listener player(broker.port, topic + "/#");
        QVERIFY(player.waitFor([&] {
            return bodyOf(player.opened(key, topic + "/board")).value(QStringLiteral("calls")).toArray().size() == at
                && !player.opened(key, topic + "/books").isEmpty();
        }));
        QVERIFY(bodyOf(player.opened(key, topic + "/books")).value(QStringLiteral("books")).toArray().contains(
            TicketCode::bookText(4321)));

        player.publish(topic + "/claim",
                       QJsonDocument(QJsonObject{{QStringLiteral("claim"), code},
                                                 {QStringLiteral("prize"), prizes::key(Prize::EarlyFive)},
                                                 {QStringLiteral("call"), at},
                                                 {QStringLiteral("nonce"), QStringLiteral("a1b2")}})
                           .toJson(QJsonDocument::Compact));
        QVERIFY(player.waitFor([&] { return claims.waiting().size() == 1; }));
        const QByteArray answerTopic = topic + "/ticket/" + code.toLatin1();
        QVERIFY(player.waitFor([&] { return !player.opened(key, answerTopic).isEmpty(); }));
        const QJsonObject answer = bodyOf(player.opened(key, answerTopic));
        QCOMPARE(answer.value(QStringLiteral("status")).toInt(), 202);
        QCOMPARE(answer.value(QStringLiteral("nonce")).toString(), QStringLiteral("a1b2"));
        QVERIFY(claims.waiting().front().address.startsWith(QLatin1String(RelaySharing::FromRelay)));

        // The host's verdict goes to the ticket's pages, kept on the broker for a page that
        // comes back.
        ClaimTicket claimed;
        QVERIFY(ClaimTicket::fromLabel(code, claimed));
        claims.settle(claimed, at, rig.game.checkClaim(claimed, at), false);
        QVERIFY(claims.waiting().empty());
        QVERIFY(player.waitFor([&] {
            return bodyOf(player.opened(key, answerTopic)).contains(QStringLiteral("verdict"));
        }));

        // 400 claims, each from another ticket: past the minute's share, turned away unread,
        // and none of them one the rules could pay.
        for (int i = 0; i < 400; ++i)
            player.publish(topic + "/claim",
                           QJsonDocument(QJsonObject{{QStringLiteral("claim"), TicketCode{4321, std::uint32_t(100 + i)}.text()},
                                                     {QStringLiteral("prize"), prizes::key(Prize::TopLine)}})
                               .toJson(QJsonDocument::Compact));
        QVERIFY(player.waitFor([&] { return sharing.turnedAway() > 0; }, 15000));
        player.waitFor([] { return false; }, 500);
        QVERIFY(int(claims.waiting().size()) <= RelaySharing::ClaimsPerMinute);

        QVERIFY(sharing.setOn(false, why));
        QVERIFY(!sharing.reaching());
    }

private:
    QTemporaryDir state;
};

QTEST_GUILESS_MAIN(TestRelay)
#include "tst_relay.moc"
