#pragma once

#include "documents/SessionNode.h"

#include <functional>

// An open document's node that reports when it is deleted, with what the
// window still holds at that moment.
class ProbeNode : public SessionNode {
public:
    explicit ProbeNode(const QString& name) : SessionNode(Kind::Document, name) {}
    ~ProbeNode() override {
        if (onDelete)
            onDelete(*this);
    }
    std::function<void(ProbeNode&)> onDelete;
};
