
// The list's and the track's file are links in the program's folder to files on another file
// system (the one under /dev/shm): the save writes through the link across the file systems; the
// file it leads to gets the new version, the previous version is kept as the backup (beside the
// link or beside the file), the link stays and no temporary file is left on either side.
TEST_F(SaveOddPlaces, ALinkToAFileOnAnotherFileSystemIsWrittenThrough)
{
    core::backup_on = true;
    struct stat here {}, there {};
    ::stat(dir.path().c_str(), &here);
    if (::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev) GTEST_SKIP() << "no second file system";
    const fs::path far = fs::path("/dev/shm") / ("roamkit-far-" + std::to_string(::getpid()));
    fs::create_directories(far);
    for (const bool track : {false, true}) {
        SCOPED_TRACE(track ? "own track" : "own list");
        const std::string n = track ? "t.t" : "t.wp";
        put(far / n, "the previous version");
        fs::create_symlink(far / n, dir.file(n));
        Boxes a;
        if (track) track_save(dir.file(n).string(), "Track");
        else list_save(dir.file(n).string(), "Waypoints");
        EXPECT_FALSE(track ? core::track_changed : core::wayp_changed) << a.all();
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.file(n))));
        EXPECT_NE(bytes_of(far / n), "the previous version") << a.all();
        const std::string kept = fs::exists(dir.file(n + "b")) ? bytes_of(dir.file(n + "b")) : bytes_of(far / (n + "b"));
        EXPECT_EQ(kept, "the previous version") << a.all();
        EXPECT_EQ(temporaries(dir.path()), std::set<std::string>{});
        EXPECT_EQ(temporaries(far), std::set<std::string>{});
        std::error_code ec;
        fs::remove(dir.file(n), ec);
        fs::remove(dir.file(n + "b"), ec);
    }
    fs::remove_all(far);
}
