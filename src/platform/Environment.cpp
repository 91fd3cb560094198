// The system around the program (boxes, dialogs, links, printer) as a window's owner gives it.
#include "platform/Environment.h"

#include <QCoreApplication>
#include <QObject>

namespace {

const char* const kHolderName = "zqdEnvironment";

// Carries an environment as a child of the object it was given to, so that
// it goes with the object.
class EnvironmentHolder : public QObject {
public:
    EnvironmentHolder(QObject* owner, std::shared_ptr<const Environment> environment)
        : QObject(owner), m_environment(std::move(environment)) {
        setObjectName(QString::fromLatin1(kHolderName));
    }
    const Environment* environment() const { return m_environment.get(); }
    void replace(std::shared_ptr<const Environment> environment) {
        m_environment = std::move(environment);
    }

private:
    std::shared_ptr<const Environment> m_environment;
};

EnvironmentHolder* holderOf(const QObject* object) {
    for (QObject* child : object->children()) {
        if (auto* holder = dynamic_cast<EnvironmentHolder*>(child))
            return holder;
    }
    return nullptr;
}

} // namespace

void giveEnvironment(QObject* object, std::shared_ptr<const Environment> environment) {
    if (!object)
        return;
    if (EnvironmentHolder* holder = holderOf(object))
        holder->replace(std::move(environment));
    else
        new EnvironmentHolder(object, std::move(environment));
}

const Environment* environmentOf(const QObject* object) {
    for (const QObject* o = object; o; o = o->parent()) {
        if (const EnvironmentHolder* holder = holderOf(o))
            return holder->environment();
    }
    if (const QCoreApplication* app = QCoreApplication::instance()) {
        if (const EnvironmentHolder* holder = holderOf(app))
            return holder->environment();
    }
    return nullptr;
}
