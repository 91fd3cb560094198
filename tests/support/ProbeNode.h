#pragma once

#include "documents/TreeNode.h"

#include <functional>

// A node that reports when it is deleted, with what the window still holds
// at that moment.
class ProbeNode : public TreeNode {
public:
    using TreeNode::TreeNode;
    ~ProbeNode() override {
        if (onDelete)
            onDelete(*this);
    }
    std::function<void(ProbeNode&)> onDelete;
};
