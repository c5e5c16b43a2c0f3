#pragma once

#include "CObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace glimra::model {

//! One breakpoint of an envelope.
class CEnvNode : public CObject
{
public:
    static const ClassInfo kClass;

    CEnvNode() = default;
    CEnvNode(std::int32_t t, std::int32_t v) : time(t), value(v) {}
    const ClassInfo& runtimeClass() const override { return kClass; }
    void serialize(Archive& ar) override;

    std::int32_t time = 0;  // ms from the start of the program
    std::int32_t value = 0; // unit depends on the envelope
};

//! A list of breakpoints joined by straight lines over a program's running time.
class CEnvelope : public CObject
{
public:
    static const ClassInfo kClass;

    CEnvelope() = default;
    CEnvelope(std::string name, std::int32_t duration) : m_name(std::move(name)), m_duration(duration) {}

    const ClassInfo& runtimeClass() const override { return kClass; }
    void serialize(Archive& ar) override;

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    std::int32_t duration() const { return m_duration; }
    void setDuration(std::int32_t duration) { m_duration = duration; }

    std::size_t nodeCount() const { return m_nodes.size(); }
    const CEnvNode& node(std::size_t i) const { return m_nodes[i]; }
    const std::vector<CEnvNode>& nodes() const { return m_nodes; }
    //! Replaces the nodes as they are, in the given order (what a file holds).
    void setNodes(std::vector<CEnvNode> nodes);

    //! Adds a breakpoint. A node at an inner node's time replaces it; a node at the last
    //! node's time goes in before it and both stay. Returns false for a time outside
    //! 0 to duration.
    bool addNode(std::int32_t time, std::int32_t value);

    //! The value at time t (ms); 0 outside 0 to duration, and 0 with no nodes at all.
    //! One node holds its value everywhere.
    std::int32_t valueAt(std::int32_t t) const;

private:
    void updateOrdered();

    std::string m_name = kUnnamed;
    std::int32_t m_duration = kDefaultDuration;
    std::vector<CEnvNode> m_nodes;
    // The nodes' times never decrease: true for everything Add node builds, checked for
    // what a file holds. Lets both operations search instead of walking.
    bool m_ordered = true;
};

} // namespace glimra::model
