// The error trap: share violations waited out, fatal errors reported once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "door/errortrap.h"
#include "door/session.h"
#include "tests/harness.h"

namespace {

class ErrorTrapTest : public DoorTest {
protected:
    ErrorTrapTest() {
        Started();
        Session.LogSetting = "LOG";
        Session.SignOnLine = "IN: NODE TWO";
    }
};

TEST_F(ErrorTrapTest, ShareViolationOnASingleNodeIsFatalAtOnce) {
    EXPECT_THROW(ErrorTrap(70), ProgramEnd);
    EXPECT_EQ(dir.ReadFile("SKARNVLD.ERR"), "The Skarnvolden Card Game ERROR 70 on 12-23-2026 at 16:42:00\r\n");
    EXPECT_EQ(Row(21), "Permission denied");
    EXPECT_EQ(clock.Now(), 16 * 3600 + 42 * 60);
}

TEST_F(ErrorTrapTest, LockedLogIsWaitedOutThenReported) {
    Session.MultiNode = true;
    dir.WriteFile("SKARNVLD.LOG", "");
    int other = open("SKARNVLD.LOG", O_RDWR);  // another node holding the log
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_THROW(WriteLog(Exit::Normal), ProgramEnd);
    EXPECT_EQ(Session.ShareRetries, 26);
    EXPECT_NEAR(clock.Now() - (16 * 3600 + 42 * 60), 26, 0.01);  // 26 one-second waits
    EXPECT_EQ(Row(21), "Permission denied");
    EXPECT_EQ(dir.ReadFile("SKARNVLD.LOG"), "");
    close(other);
}

TEST_F(ErrorTrapTest, RetriesCountPerOperation) {
    Session.MultiNode = true;
    int failures = 3;
    int result = Trapped([&] {
        if (failures-- > 0) throw platform::DosError{70};
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(Session.ShareRetries, 3);
}

TEST_F(ErrorTrapTest, ReportRunsOnce) {
    EXPECT_THROW(FatalReport(76), ProgramEnd);
    EXPECT_EQ(Row(21), "Path Not Found");
    EXPECT_EQ(Row(22), "Please notify SYSOP of program failure in The Skarnvolden Card Game");
    EXPECT_EQ(Cell(21, 1).attr, 0x0F);
    EXPECT_EQ(Cell(22, 1).attr, 0x0F);
    EXPECT_THROW(FatalReport(53), ProgramEnd);
    EXPECT_EQ(Row(21), "Path Not Found");
    EXPECT_EQ(dir.ReadFile("SKARNVLD.ERR").find("ERROR 53"), std::string::npos);
}

TEST(ErrorTexts, EveryNumberTheProgramRaisesHasItsHeadline) {
    struct Case {
        RunError::Number number;
        const char* headline;
        const char* report;  // the fatal report's first line
    } cases[] = {
        {RunError::IllegalFunctionCall, "Illegal function call", "Unexplainable Error"},
        {RunError::Overflow, "Overflow", "Unexplainable Error"},
        {RunError::OutOfMemory, "Out of memory", "Unexplainable Error"},
        {RunError::TypeMismatch, "Type mismatch", "Unexplainable Error"},
        {RunError::InternalError, "Internal error", "Unexplainable Error"},
        {RunError::BadFileNumber, "Bad file name or number", "Unexplainable Error"},
        {RunError::FileNotFound, "File not found", "File not found"},
        {RunError::DeviceIo, "Comm Port I/O Error", "Comm Port I/O Error"},
        {RunError::FileExists, "File already exists", "Unexplainable Error"},
        {RunError::DiskFull, "Disk full", "Unexplainable Error"},
        {RunError::InputPastEnd, "Input past end of file", "Unexplainable Error"},
        {RunError::BadRecordNumber, "Bad record number", "Unexplainable Error"},
        {RunError::BadFileName, "Bad file name specified", "Bad file name specified"},
        {RunError::PermissionDenied, "Permission denied", "Permission denied"},
        {RunError::PathFileAccess, "Path/File access error", "Unexplainable Error"},
        {RunError::PathNotFound, "Path Not Found", "Path Not Found"},
        {RunError::ProgramCheck, "Failed a check of the door's own", "Unexplainable Error"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunError::Headline(c.number), c.headline) << c.number;
        EXPECT_EQ(ErrorText(c.number), c.report) << c.number;
    }
    EXPECT_EQ(RunError::Headline(99), "");
    EXPECT_EQ(ErrorText(99), "Unexplainable Error");
}

TEST(ErrorTexts, NumbersWithTextsOfTheirOwn) {
    EXPECT_EQ(ErrorText(57), "Comm Port I/O Error");
    EXPECT_EQ(ErrorText(64), "Bad file name specified");
    EXPECT_EQ(ErrorText(53), "File not found");
    EXPECT_EQ(ErrorText(70), "Permission denied");
    EXPECT_EQ(ErrorText(76), "Path Not Found");
    EXPECT_EQ(ErrorText(61), "Unexplainable Error");
    EXPECT_EQ(ExitReasonText(Exit::None), "");
    EXPECT_EQ(ExitReasonText(Exit::DeclinedTimeAdjustment), "Selected No, To Time Adjustment");
}

}  // namespace
