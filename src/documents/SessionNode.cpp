// The user's session as a tree of nodes without widgets: the scanner's entries and the open
// documents.
#include "documents/SessionNode.h"

#include "documents/MeasurementDocument.h"

SessionNode::SessionNode(Kind kind, const QString& name) : m_kind(kind), m_name(name) {}

SessionNode::~SessionNode() {
    // From the last child on, as the nodes are removed one by one.
    while (!m_children.empty())
        m_children.pop_back();
}

void SessionNode::changed() {
    if (SessionNode* owner = session(); owner && owner->m_observer)
        owner->m_observer->nodeChanged(*this);
}

void SessionNode::setName(const QString& name) {
    if (name == m_name)
        return;
    m_name = name;
    changed();
}

// Nothing shown of a node depends on its document: its observer is not told.
void SessionNode::setDocument(std::unique_ptr<MeasurementDocument> document) {
    m_document = std::move(document);
}

std::unique_ptr<MeasurementDocument> SessionNode::takeDocument() {
    return std::move(m_document);
}

void SessionNode::setSaved(bool saved) {
    if (saved == m_saved)
        return;
    m_saved = saved;
    changed();
}

void SessionNode::setConnected(bool connected) {
    if (connected == m_connected)
        return;
    m_connected = connected;
    changed();
}

void SessionNode::setIncomplete(const QString& mark, const QString& note) {
    m_incompleteMark = mark;
    m_incompleteNote = mark.isEmpty() ? QString() : note;
    changed();
}

SessionNode* SessionNode::parent() const {
    return m_parent && m_parent->m_kind != Kind::Session ? m_parent : nullptr;
}

SessionNode* SessionNode::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

int SessionNode::indexOf(const SessionNode* child) const {
    // From the end: a node is asked for just after it was added, and the
    // last children go first.
    for (int i = childCount() - 1; i >= 0; --i) {
        if (m_children[static_cast<size_t>(i)].get() == child)
            return i;
    }
    return -1;
}

SessionNode* SessionNode::topLevel() {
    SessionNode* node = this;
    while (node->m_parent && node->m_parent->m_kind != Kind::Session)
        node = node->m_parent;
    return node->m_kind == Kind::Session ? nullptr : node;
}

SessionNode* SessionNode::session() {
    SessionNode* node = this;
    while (node->m_parent)
        node = node->m_parent;
    return node->m_kind == Kind::Session ? node : nullptr;
}

SessionNode* SessionNode::append(std::unique_ptr<SessionNode> child) {
    if (!child)
        return nullptr;
    SessionNode* added = child.get();
    added->m_parent = this;
    m_children.push_back(std::move(child));
    if (SessionNode* owner = session(); owner && owner->m_observer)
        owner->m_observer->nodeAdded(*added);
    return added;
}

void SessionNode::remove(SessionNode* child) {
    const int index = indexOf(child);
    if (index < 0)
        return;
    while (child->childCount() > 0)
        child->remove(child->child(child->childCount() - 1));
    if (SessionNode* owner = session(); owner && owner->m_observer)
        owner->m_observer->nodeRemoving(*child);
    m_children.erase(m_children.begin() + index);
}
