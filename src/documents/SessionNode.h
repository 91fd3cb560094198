#pragma once

#include <QString>

#include <memory>
#include <vector>

class MeasurementDocument;
class SessionNode;

// Whoever shows a session learns of every change to its nodes: a node put
// under its parent, a node about to go (its children have gone before it),
// and a node whose name, saved state, connection or incomplete mark changed.
// A node's document is no part of what is shown: its change is not told.
class SessionObserver {
public:
    virtual void nodeAdded(SessionNode& node) = 0;
    virtual void nodeRemoving(SessionNode& node) = 0;
    virtual void nodeChanged(SessionNode& node) = 0;

protected:
    ~SessionObserver() = default;
};

// A node of the user's session with the program: the scanner's root and the
// entries of its memory, and the open documents, each with its document
// (owned) and its children. The session itself is the node of kind Session,
// the parent of the scanner's root and the open documents, which tells its
// observer of every change below it.
class SessionNode {
public:
    enum class Kind {
        Session,     // the invisible parent of the top-level nodes
        ScannerRoot, // the scanner, connected or not
        Directory,   // a directory of the scanner's memory
        File,        // a file of the scanner's memory
        Document,    // an open document, saved or not
    };

    explicit SessionNode(Kind kind, const QString& name = QString());
    virtual ~SessionNode();
    SessionNode(const SessionNode&) = delete;
    SessionNode& operator=(const SessionNode&) = delete;

    Kind kind() const { return m_kind; }

    // The node's name (a file's name), without any mark shown beside it.
    const QString& name() const { return m_name; }
    void setName(const QString& name);

    MeasurementDocument* document() const { return m_document.get(); }
    void setDocument(std::unique_ptr<MeasurementDocument> document);
    std::unique_ptr<MeasurementDocument> takeDocument();

    // An open document whose file holds what it shows; false while it is
    // modified or was never saved.
    bool saved() const { return m_saved; }
    void setSaved(bool saved);

    // The scanner's root while a scanner is connected.
    bool connected() const { return m_connected; }
    void setConnected(bool connected);

    // A document that holds only part of what it should (an import that
    // stopped and was kept): the mark shown beside its name and the note
    // that says why, while it is open. Nothing of it is in the document or
    // its file. An empty mark: a whole document.
    void setIncomplete(const QString& mark, const QString& note);
    bool incomplete() const { return !m_incompleteMark.isEmpty(); }
    const QString& incompleteMark() const { return m_incompleteMark; }
    const QString& incompleteNote() const { return m_incompleteNote; }

    // The node above this one; null for a top-level node, as for the
    // session itself.
    SessionNode* parent() const;
    // The node that holds this one among its children: the parent, or the
    // session for a top-level node; null for the session and a node of none.
    SessionNode* owner() const { return m_parent; }
    int childCount() const { return static_cast<int>(m_children.size()); }
    SessionNode* child(int index) const;
    // The child's place among this node's children; -1 when it is none.
    int indexOf(const SessionNode* child) const;
    // The top-level node this node belongs to (itself when it is one); null
    // for the session and a node of none.
    SessionNode* topLevel();
    // The session the node belongs to; null for a node of none.
    SessionNode* session();

    // Adds the node as the last child; returns it.
    SessionNode* append(std::unique_ptr<SessionNode> child);
    // Deletes the child with its children, the last child first.
    void remove(SessionNode* child);

    // Only a session has one: it hears of every change below it.
    void setObserver(SessionObserver* observer) { m_observer = observer; }

private:
    void changed();

    Kind m_kind;
    QString m_name;
    std::unique_ptr<MeasurementDocument> m_document;
    bool m_saved = false;
    bool m_connected = false;
    QString m_incompleteMark;
    QString m_incompleteNote;
    SessionNode* m_parent = nullptr;
    std::vector<std::unique_ptr<SessionNode>> m_children;
    SessionObserver* m_observer = nullptr;
};
