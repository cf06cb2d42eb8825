#include "sources/samples_bell.h"

#include <QSocketNotifier>

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

SamplesBell::SamplesBell(QObject *parent)
    : QObject(parent), descriptor_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      heard_(new QSocketNotifier(descriptor_, QSocketNotifier::Read, this))
{
    connect(heard_, &QSocketNotifier::activated, this, [this] {
        std::uint64_t rings = 0;
        static_cast<void>(::read(descriptor_, &rings, sizeof rings));
        emit rung();
    });
}

SamplesBell::~SamplesBell()
{
    delete heard_;
    ::close(descriptor_);
}

void SamplesBell::ring()
{
    // Adds to the counter: it never waits, and a ring already waiting takes this one in.
    const std::uint64_t one = 1;
    static_cast<void>(::write(descriptor_, &one, sizeof one));
}
