// Child processes of the tests: the client program of this build run
// offscreen in the test's data folder, and what they left in the database.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <string>

namespace testutil {

// build/zestrel of this build.
QString ClientProgram();
// Starts the client program offscreen with the test's environment (its data
// folder); its crash helper does nothing.
void StartClient(QProcess& process, const QStringList& arguments = QStringList());
// Waits until the child has ended; false when it still runs after timeout.
bool WaitEnded(QProcess& process, std::chrono::milliseconds timeout = std::chrono::seconds(60));
// Ends a child that still runs (kill -9) and waits for it.
void EndChild(QProcess& process);
// A column of a part's row in the user's database, read as another program
// sees the file; -1 when the row is not there (a committed archive's rows go).
qint64 StoredPartColumn(const QString& data_dir, int mid, qint64 part_id,
                        const std::string& column);
// The start counter in the data folder's profile file (each run raises it
// and writes it when it ends); -1 when there is none.
int StoredRunId(const QString& data_dir);

}  // namespace testutil
