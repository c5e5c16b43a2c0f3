#include "midiimport/EnvelopeNodeQueue.h"

#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

using glimra::midiimport::EnvelopeNodeQueue;
using glimra::model::CEnvelope;

namespace {

std::vector<std::pair<int, int>> nodesOf(const CEnvelope& envelope)
{
    std::vector<std::pair<int, int>> nodes;
    for (const auto& n : envelope.nodes())
        nodes.emplace_back(n.time, n.value);
    return nodes;
}

} // namespace

TEST(EnvelopeNodeQueue, leavesTheSameNodesAsAddNodeCalledInQueueOrder)
{
    std::mt19937 random(20261215);
    for (int round = 0; round < 300; ++round) {
        const int duration = 1 + static_cast<int>(random() % 40);
        // Few distinct times, so that calls meet at 0, at the duration and at inner times;
        // some fall outside 0 to duration.
        std::uniform_int_distribution<int> time(-2, duration + 2);
        CEnvelope direct("Unnamed", duration);
        // Most rounds start from the two end nodes the conversion gives every envelope; some
        // from an envelope with more nodes, or none.
        const int shape = round % 10;
        if (shape != 9) {
            direct.addNode(0, 7);
            direct.addNode(duration, 9);
        }
        if (shape == 8)
            direct.addNode(duration / 2, 3);
        CEnvelope queued = direct;
        EnvelopeNodeQueue queue;
        const int calls = static_cast<int>(random() % 60);
        for (int i = 0; i < calls; ++i) {
            const int t = time(random);
            const int v = static_cast<int>(random() % 1000);
            direct.addNode(t, v);
            queue.add(t, v);
        }
        queue.applyTo(queued);
        ASSERT_EQ(nodesOf(queued), nodesOf(direct)) << "round " << round;
        // The envelope answers like one built through Add node.
        for (int t = -1; t <= duration + 1; ++t)
            ASSERT_EQ(queued.valueAt(t), direct.valueAt(t)) << "round " << round << ", time " << t;
    }
}
