// Several devices edit one page at once through a small in-test sequencer with random network
// delays; every device must end with exactly the sequencer's page.
#include "board/model/op_builders.h"
#include "board/model/page_replica.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <queue>
#include <random>

namespace vl::board {
namespace {

// Page id given to every generated op.
const QString kConvergencePage = QStringLiteral("page");

// Wraps a seeded mt19937, so each session case replays the same sequence of ops and delays.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : engine_(seed) {}
    // Uniform in [0, n-1], so n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }
    // A coordinate on the wire grid, as every received value is.
    double coord(double hi) { return below(static_cast<int>(hi * 10)) / 10.0; }

private:
    std::mt19937 engine_;
};

// Plays the server: assigns seqs, fills server-side fields, refuses ops on missing objects.
struct Sequencer {
    // state is the canonical page. owners maps each added id to the uid that committed it, which
    // is used to rebuild author-scoped clears.
    PageState state;
    std::map<QString, QString> owners;
    std::uint64_t seq = 0;

    // The canonical op to broadcast, or none when refused.
    std::optional<pb::Op> commit(pb::Op op, const QString& uid)
    {
        // A set_props or reorder for a missing object is refused. Deletes and transforms of
        // missing ids go through, and applyOp skips those ids.
        switch (op.kind_case()) {
        case pb::Op::kSetProps:
            if (!state.objects.count(QString::fromStdString(op.set_props().id())))
                return std::nullopt;
            break;
        case pb::Op::kReorder:
            if (!state.objects.count(QString::fromStdString(op.reorder().id())))
                return std::nullopt;
            break;
        case pb::Op::kAddObject:
            // Records the owner, and stamps the uid on the object before the op is broadcast.
            owners[QString::fromStdString(op.add_object().object().id())] = uid;
            op.mutable_add_object()->mutable_object()->set_uid(uid.toStdString());
            break;
        case pb::Op::kClearPage:
            if (op.clear_page().scope() == pb::CLEAR_SCOPE_AUTHORS) {
                // The objects really removed at commit replace the sender's prediction.
                pb::ClearPage* clear = op.mutable_clear_page();
                // The predicted ids are thrown away. Every object on the page whose recorded owner
                // is in the author list is added back.
                clear->clear_object_ids();
                for (const auto& [id, object] : state.objects) {
                    const std::string owner = owners[id].toStdString();
                    if (std::find(clear->authors().begin(), clear->authors().end(), owner) != clear->authors().end())
                        clear->add_object_ids(id.toStdString());
                }
            }
            break;
        default:
            break;
        }
        // Each commit takes the next seq. The receiving devices get this same seq.
        applyOp(state, op, ++seq, {uid, 0});
        return op;
    }
};

// One client: its replica, plus a counter that keeps every generated id unique on this device.
struct Device {
    QString uid;
    PageReplica replica;
    int made = 0;

    // Ids look like "u0-o-3". The uid prefix is what lets an author clear predict a device's
    // objects with startsWith(author + '-').
    QString nextId(const char* what) { return QStringLiteral("%1-%2-%3").arg(uid).arg(QLatin1String(what)).arg(++made); }

    // Read from the view, so the ids include objects that exist only in pending ops.
    QStringList knownIds() const
    {
        QStringList ids;
        for (const auto& [id, object] : replica.view().objects)
            ids.push_back(id);
        return ids;
    }

    BProps randomProps(Rng& rng, ObjectType type)
    {
        BProps p;
        p.color = rng.below(2) ? QStringLiteral("red") : QStringLiteral("blue");
        switch (type) {
        case ObjectType::Stroke:
            // Stroke size is 2, 4 or 8.
            p.size = 2 << rng.below(3);
            for (int i = 0; i < 2 + rng.below(5); ++i) {
                p.points.push_back(rng.coord(1600));
                p.points.push_back(rng.coord(900));
            }
            break;
        case ObjectType::Rect:
            p.size = 4;
            p.box = Box{rng.coord(1500), rng.coord(800), 1 + rng.coord(99), 1 + rng.coord(99)};
            if (rng.below(2))
                p.rotation = rng.below(36000) - 17999;
            p.dashed = rng.below(2) == 0;
            break;
        default: {
            p.points = {rng.coord(1500), rng.coord(800)};
            p.fontSize = rng.below(2) ? 30 : 40;
            if (rng.below(2)) {
                // "ab" + "cd" concatenate to the text "abcd", so these runs are kept through
                // merges.
                p.runs = std::vector<BRun>{{QStringLiteral("ab"), QStringLiteral("red"), 30, true, false, {}},
                    {QStringLiteral("cd"), QStringLiteral("blue"), 40, false, true, {}}};
                p.text = QStringLiteral("abcd");
            } else {
                p.text = QStringLiteral("t%1").arg(rng.below(100));
                if (rng.below(2))
                    p.bold = true;
            }
            break;
        }
        }
        return p;
    }

    // roll splits 100 ways: 30 add, 25 set props, 10 delete, 10 reorder, 13 transform, 4 author
    // clear, 2 full clear, 3 background, 3 view.
    pb::Op randomOp(Rng& rng, const QStringList& authors)
    {
        const QStringList ids = knownIds();
        const auto pick = [&] { return ids[rng.below(static_cast<int>(ids.size()))]; };
        // An empty view forces roll 0, an add. That way pick is never called on an empty list.
        const int roll = ids.isEmpty() ? 0 : rng.below(100);
        pb::Op op;
        if (roll < 30) {
            BObject object;
            object.id = nextId("o");
            const ObjectType types[] = {ObjectType::Stroke, ObjectType::Rect, ObjectType::Text};
            object.type = types[rng.below(3)];
            object.zKey = QStringLiteral("k%1").arg(rng.below(1000), 3, 10, QLatin1Char('0'));
            object.props = randomProps(rng, object.type);
            op = addObjectOp(kConvergencePage, object);
        } else if (roll < 55) {
            const QString id = pick();
            const BObject& object = replica.view().objects.at(id);
            BProps props = object.props;
            // A text object either gets completely new text props, or is recoloured with its first
            // point moved.
            if (rng.below(2) && object.type == ObjectType::Text) {
                props = randomProps(rng, ObjectType::Text);
            } else {
                props.color = rng.below(2) ? QStringLiteral("green") : QStringLiteral("black");
                if (!props.points.empty())
                    props.points[0] = rng.coord(1600);
            }
            op = setPropsOp(kConvergencePage, id, props);
        } else if (roll < 65) {
            op = deleteOp(kConvergencePage, pick());
        } else if (roll < 75) {
            op = reorderOp(kConvergencePage, pick(), QStringLiteral("k%1").arg(rng.below(1000), 3, 10, QLatin1Char('0')));
        } else if (roll < 88) {
            QStringList chosen;
            // The loop bound is drawn again on every pass, and pick may return the same id more
            // than once.
            for (int i = 0; i < 1 + rng.below(3); ++i)
                chosen.push_back(pick());
            // Half the transforms are pure moves. The other half scale by 1.25 with an offset and
            // a rotation.
            const IntTransform t = rng.below(2)
                ? pureMove(rng.coord(40) - 20, rng.coord(40) - 20)
                : IntTransform{1'250'000, 0, 0, 1'250'000, rng.below(200), -rng.below(200), rng.below(9000), 1'250'000};
            op = transformObjectsOp(kConvergencePage, chosen, t);
        } else if (roll < 92) {
            // The sender predicts the ids; the server fills the real list.
            const QString author = authors[rng.below(static_cast<int>(authors.size()))];
            QStringList predicted;
            for (const QString& id : ids) {
                if (id.startsWith(author + QLatin1Char('-')))
                    predicted.push_back(id);
            }
            op = scopedClearOp(kConvergencePage, pb::CLEAR_SCOPE_AUTHORS, {author}, predicted);
        } else if (roll < 94) {
            op = clearPageOp(kConvergencePage);
        } else if (roll < 97) {
            op = setPageBackgroundOp(kConvergencePage, allBackgrounds()[rng.below(15)]);
        } else {
            op = setViewOp(kConvergencePage, PageView{rng.below(8000), rng.below(4000), static_cast<std::uint32_t>(1000 + rng.below(3000))}, 1);
        }
        // The op id is what reject() later matches on.
        op.set_op_id(nextId("op").toStdString());
        return op;
    }
};

// What the device must show at every moment: its confirmed page with all pending ops replayed.
void expectViewIsConfirmedPlusPending(const PageReplica& replica, const char* when)
{
    // Applying each op at the reference's own seq leaves seq as it is, so only objects, background
    // and view are compared.
    PageState reference = replica.confirmed();
    for (const pb::Op& op : replica.pendingOps())
        applyOp(reference, op, reference.seq);
    ASSERT_EQ(replica.view().objects, reference.objects) << when;
    ASSERT_EQ(replica.view().background, reference.background) << when;
    ASSERT_EQ(replica.view().view, reference.view) << when;
}

// Messages are delivered in time order; each link keeps its own order (a WebSocket is FIFO).
class Network {
public:
    // Each link remembers its last delivery time, and a message is delivered at max(last, now +
    // delay). So a message sent at 0 with delay 250, followed by one sent at 10 with delay 20,
    // both arrive at 250, in order.
    void send(int link, std::int64_t now, std::int64_t delay, std::function<void()> deliver)
    {
        std::int64_t& last = lastDelivery_[link];
        last = std::max(last, now + delay);
        // order_ breaks ties, so events due at the same time run in the order they were sent.
        events_.push({last, ++order_, std::move(deliver)});
    }
    bool step(std::int64_t& now)
    {
        if (events_.empty())
            return false;
        // The event is copied off the heap before pop, because deliver() may push new events.
        Event event = events_.top();
        events_.pop();
        now = event.at;
        event.deliver();
        return true;
    }

private:
    struct Event {
        std::int64_t at;
        std::uint64_t order;
        std::function<void()> deliver;
        // With std::greater, the priority queue pops the earliest time first, then the lowest
        // order.
        bool operator>(const Event& other) const { return at != other.at ? at > other.at : order > other.order; }
    };
    std::priority_queue<Event, std::vector<Event>, std::greater<>> events_;
    std::map<int, std::int64_t> lastDelivery_;
    std::uint64_t order_ = 0;
};

void runSession(std::uint32_t seed, int devices, int opsPerDevice)
{
    Rng rng(seed);
    Sequencer server;
    // A deque keeps references to existing devices valid while more devices are pushed. The
    // callbacks look devices up by index.
    std::deque<Device> clients;
    QStringList uids;
    for (int i = 0; i < devices; ++i) {
        clients.push_back(Device{QStringLiteral("u%1").arg(i), PageReplica{}, 0});
        uids.push_back(clients.back().uid);
    }
    Network net;
    std::int64_t now = 0;
    // Start events use links 2000 + i*1000 + n, so each one is on a link of its own and never
    // waits behind another.
    constexpr int kUp = 1000; // links: kUp + i upwards, i downwards

    const std::function<void(int)> act = [&](int who) {
        Device& device = clients[who];
        const pb::Op op = device.randomOp(rng, uids);
        // The op is applied optimistically on the device before it is sent up.
        device.replica.local(op, {device.uid, now});
        net.send(kUp + who, now, rng.below(300), [&, who, op] {
            // The commit happens at delivery time. Other devices' ops may already have changed the
            // server's page, which is why refusals happen.
            const auto canonical = server.commit(op, clients[who].uid);
            if (!canonical) {
                // Only the sender hears about a refusal, over its own down link.
                net.send(who, now, rng.below(300), [&, who, op] {
                    clients[who].replica.reject(QString::fromStdString(op.op_id()));
                    expectViewIsConfirmedPlusPending(clients[who].replica, "after a rejection");
                });
                return;
            }
            // Captured now, because later commits move server.seq on.
            const std::uint64_t seq = server.seq;
            for (int to = 0; to < devices; ++to) {
                const QString sender = clients[who].uid;
                // Every device gets the canonical op, the sender included. For the sender it is
                // the echo that confirms its pending op.
                net.send(to, now, rng.below(300), [&, to, seq, sender, op = *canonical] {
                    clients[to].replica.remote(seq, op, {sender, now});
                    expectViewIsConfirmedPlusPending(clients[to].replica, "after a log op");
                });
            }
        });
    };

    for (int i = 0; i < devices; ++i) {
        for (int n = 0; n < opsPerDevice; ++n)
            net.send(2000 + i * 1000 + n, rng.below(5000), 0, [&, i] { act(i); });
    }
    while (net.step(now)) {
    }

    for (const Device& device : clients) {
        SCOPED_TRACE(device.uid.toStdString());
        // At the end, every pending op is either confirmed or rejected, and both the confirmed
        // page and the view must equal the sequencer's page.
        EXPECT_EQ(device.replica.pendingCount(), 0u);
        EXPECT_EQ(device.replica.confirmed(), server.state);
        EXPECT_EQ(device.replica.view(), server.state);
    }
    EXPECT_GT(server.seq, 0u);
}

TEST(Convergence, ReplicasEndWithTheSequencersPage)
{
    struct Case {
        std::uint32_t seed;
        int devices;
        int ops;
    };
    // Each case is a seed, a device count and a number of ops per device.
    const Case cases[] = {{1, 2, 80}, {7, 3, 120}, {42, 4, 150}, {2024, 5, 100}, {99, 3, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        runSession(c.seed, c.devices, c.ops);
    }
}

TEST(Convergence, OwnPendingOpIsReappliedOverAnEarlierForeignOp)
{
    // Device A moves an object while B's colour change, committed first, is still on its way.
    BObject object;
    object.id = QStringLiteral("x");
    object.type = ObjectType::Rect;
    object.zKey = QStringLiteral("k");
    object.props.box = Box{10, 10, 20, 20};
    object.props.color = QStringLiteral("black");
    PageState start;
    start.objects[object.id] = object;
    start.seq = 1;

    // A replicates the page after seq 1, with no pending ops.
    PageReplica a(start);
    pb::Op move = transformObjectsOp(kConvergencePage, {QStringLiteral("x")}, pureMove(5, 0));
    move.set_op_id("a1");
    a.local(move);
    EXPECT_EQ(a.view().objects.at(QStringLiteral("x")).props.box->x, 15);

    BProps recoloured = object.props;
    recoloured.color = QStringLiteral("red");
    pb::Op paint = setPropsOp(kConvergencePage, QStringLiteral("x"), recoloured); // carries the old box
    paint.set_op_id("b1");
    // B's colour change arrives as confirmed seq 2. A's pending move is then replayed on top, so
    // the view shows both the red colour and x = 15.
    a.remote(2, paint);
    const BProps shown = a.view().objects.at(QStringLiteral("x")).props;
    EXPECT_EQ(shown.color, QStringLiteral("red"));
    EXPECT_EQ(shown.box->x, 15) << "the pending move stays on top";

    // The echo of A's own move at seq 3 confirms it. Nothing is left pending, and the view equals
    // the confirmed page.
    a.remote(3, move);
    EXPECT_EQ(a.pendingCount(), 0u);
    EXPECT_EQ(a.view(), a.confirmed());

    // A rejected op disappears from the view.
    pb::Op gone = deleteOp(kConvergencePage, QStringLiteral("x"));
    gone.set_op_id("a2");
    a.local(gone);
    EXPECT_FALSE(a.view().objects.count(QStringLiteral("x")));
    // The rejection removes the pending delete by op id, and the view is rebuilt without it.
    a.reject(QStringLiteral("a2"));
    EXPECT_TRUE(a.view().objects.count(QStringLiteral("x")));
}

} // namespace
} // namespace vl::board
