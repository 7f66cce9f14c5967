// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process_info.hpp"

// What the search for PekWM reads of each ancestor: its parent and its
// program, for this process, for a child whose command name holds blanks,
// parentheses and digits, and for that child once it is gone.
TEST(ProcessInfo, ParentAndProgramOfLiveAndGoneProcesses)
{
    EXPECT_EQ(process_parent(::getpid()), ::getppid());
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self);
    ASSERT_GT(length, 0);
    EXPECT_EQ(process_exe(::getpid()), std::string(self, static_cast<std::size_t>(length)));

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::prctl(PR_SET_NAME, "x) (y ) 7 8");
        (void)!::write(ready[1], "r", 1);
        ::pause();
        ::_exit(0);
    }
    char byte;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(process_comm(child), "x) (y ) 7 8");
    EXPECT_EQ(process_parent(child), ::getpid());
    EXPECT_EQ(process_exe(child), std::string(self, static_cast<std::size_t>(length)));
    ::kill(child, SIGKILL);
    int status;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(process_parent(child), 0);
    EXPECT_EQ(process_exe(child), "");
}
