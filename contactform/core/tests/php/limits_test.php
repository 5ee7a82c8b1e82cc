<?php
// SPDX-License-Identifier: MIT
// The limits per hour in their folder: counting, the hour's end, a place
// given back, and state that cannot be used safely.

require LIBRARY . "/limits.php";

// One post: false when it may send, else why not; $sent tells whether its mail went.
function post($visitor, $perVisitor, $all, $sent = true)
{
    $limited = hourly_limit_reached($visitor, $perVisitor, $all);
    if ($limited === false)
        hourly_limit_count($sent);
    return $limited;
}

function test_each_limit_counts_its_posts()
{
    same(array(false, false, "visitor"), array(post("192.0.2.1", 2, 0), post("192.0.2.1", 2, 0), post("192.0.2.1", 2, 0)),
        "one visitor's posts");
    same(false, post("192.0.2.2", 2, 0), "another visitor");
    same(array(false, false, "all"), array(post("192.0.2.3", 0, 2), post("192.0.2.4", 0, 2), post("192.0.2.5", 0, 2)), "all visitors' posts");
}

function test_a_post_refused_by_one_limit_takes_no_place_in_the_other()
{
    same(false, post("192.0.2.1", 1, 3), "the first post");
    same("visitor", post("192.0.2.1", 1, 3), "its visitor's second");
    same("visitor", post("192.0.2.1", 1, 3), "and third");
    same(array(false, false, "all"), array(post("192.0.2.2", 1, 3), post("192.0.2.3", 1, 3), post("192.0.2.4", 1, 3)),
        "the other visitors' posts");
}

function test_a_mail_that_was_not_sent_gives_its_place_back()
{
    same(false, post("192.0.2.1", 1, 1, false), "a post whose mail failed");
    same(false, post("192.0.2.1", 1, 1), "the next post");
    same("visitor", post("192.0.2.1", 1, 1), "once one was sent");
    // Beside a mail that was sent.
    same(array(false, false, false, "visitor"),
        array(post("192.0.2.2", 2, 0), post("192.0.2.2", 2, 0, false), post("192.0.2.2", 2, 0), post("192.0.2.2", 2, 0)),
        "another visitor's posts");
}

function test_mails_older_than_an_hour_no_longer_count()
{
    $places = limit_places("192.0.2.1", 3, 0);
    check(is_array($places), "the places: " . var_export($places, true));
    $now = time();
    // Two mails long ago and two a minute ago: two of three places are taken.
    file_put_contents($places[0]['path'], "192.0.2.1 4 " . ($now - 4000) . ":2 " . ($now - 60) . ":2\n");
    same(array(false, "visitor"), array(post("192.0.2.1", 3, 0), post("192.0.2.1", 3, 0)), "the posts");
}

function test_a_key_line_is_cut_at_the_hour()
{
    $cases = array(
        // since, the count and the mails left
        array(99, array(3, "100:1 200:2")),
        array(100, array(2, "200:2")),
        array(199, array(2, "200:2")),
        array(200, array(0, "")),
    );
    foreach ($cases as list($since, $expected)) {
        $text = "other 1 150:1\nkey 3 100:1 200:2\nlast 1 300:1\n";
        same($expected, limit_cut($text, "key", $since), "since $since");
        same("other 1 150:1\nlast 1 300:1\n", $text, "the text without the key's line");
    }
    $text = "key2 1 100:1\n";
    same(array(0, ""), limit_cut($text, "key", 0), "a key that is only the start of another");
}

function test_a_line_moves_to_the_end_and_old_lines_go()
{
    same("b 1 300:1\na 2 400:2\n", limit_join("old 1 50:1\nb 1 300:1\n", "a", 2, "400:2", 100), "joined");
    same("b 1 300:1\n", limit_join("b 1 300:1\n", "a", 0, "", 100), "a key without mails");
    same("400:1", limit_change("", 400, 1), "the first mail");
    same("300:1 400:2", limit_change("300:1 400:1", 400, 1), "a second in the same second");
    same("300:1", limit_change("300:1 400:1", 400, -1), "a place given back");
    same("300:1", limit_change("300:1", 400, -1), "a place not there");
}

function test_state_that_others_may_reach_stops_every_post()
{
    $places = limit_places("192.0.2.1", 1, 1);
    check(is_array($places), "the places");
    $state = dirname(dirname(dirname(dirname($places[0]['path']))));
    chmod($state, 0755);
    same("unchecked", post("192.0.2.1", 1, 1), "a post with the folder open to others");
    $log = file_get_contents(ini_get('error_log'));
    check(strpos($log, "may be entered by other accounts") !== false, "the reason logged: $log");
    chmod($state, 0700);
    clearstatcache(); // a post is a process of its own
    same(false, post("192.0.2.1", 1, 1), "once it is closed again");
}

function test_a_link_in_place_of_a_state_file_is_never_followed()
{
    $places = limit_places("192.0.2.1", 1, 0);
    check(is_array($places), "the places");
    $target = sys_get_temp_dir() . "/elsewhere";
    file_put_contents($target, "untouched\n");
    symlink($target, $places[0]['path']);
    same("unchecked", post("192.0.2.1", 1, 0), "a post");
    same("untouched\n", file_get_contents($target), "the link's target");
}
