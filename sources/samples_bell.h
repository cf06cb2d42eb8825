#pragma once

#include <QObject>

class QSocketNotifier;

// The ring of the reader's thread when it has noted samples, heard on the thread that made
// this: an eventfd that the ringing thread writes without ever waiting, watched beside the
// other descriptors by a QSocketNotifier. Rings before it is heard are heard as one.
class SamplesBell : public QObject
{
    Q_OBJECT

public:
    explicit SamplesBell(QObject *parent = nullptr);
    ~SamplesBell() override;
    SamplesBell(const SamplesBell &) = delete;
    SamplesBell &operator=(const SamplesBell &) = delete;

    // From any thread.
    void ring();

signals:
    void rung();

private:
    int descriptor_;
    QSocketNotifier *heard_;
};
