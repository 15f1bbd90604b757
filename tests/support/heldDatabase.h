// Another user's session that holds a project database exclusively while a test runs.
#pragma once

#include "dao/afxdao.h"
#include "mfc/wformat.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Forks a child that opens the database exclusively, and calls run in the parent once the child
// has reported over a pipe.
inline void whileHeldByAnotherUser(const std::string& database, const std::function<void()>& run) {
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        close(ready[0]);
        // While the child kept this write end, its read below would never see end of file.
        close(release[1]);
        char answer = 0;
        try {
            CDaoDatabase other;
            other.Open(qvfmt::widen(database).c_str(), TRUE, FALSE);
            answer = 1;
            (void)!write(ready[1], &answer, 1);
            (void)!read(release[0], &answer, 1);
            other.Close();
        } catch (CDaoException* e) {
            e->Delete();
            (void)!write(ready[1], &answer, 1);
        }
        // Skips the exit handlers and buffered output inherited from the parent.
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char held = 0;
    EXPECT_EQ(read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 1);
    run();
    // End of file wakes the child, which closes the database before waitpid returns.
    close(release[1]);
    close(ready[0]);
    int status = 0;
    waitpid(holder, &status, 0);
}
