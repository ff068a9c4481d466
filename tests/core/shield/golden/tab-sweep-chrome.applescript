property blockedDomains : {"youtube.com", "youtu.be", "twitter.com", "x.com", "reddit.com", "instagram.com", "facebook.com", "tiktok.com", "snapchat.com", "threads.net", "threads.com", "pinterest.com", "tumblr.com", "twitch.tv"}
property allowedDomains : {"music.youtube.com", "studio.youtube.com"}
property allowedVideos : {"dQw4w9WgXcQ", "a_b-C123456"}

-- Closes the tabs of distracting sites and answers the count and the closed video addresses.
on videoIdOf(u)
    set oldDelims to AppleScript's text item delimiters
    set vid to ""
    try
        set marker to ""
        repeat with m in {"?v=", "&v=", "youtu.be/", "/shorts/", "/embed/", "/live/"}
            if u contains (m as text) then
                set marker to (m as text)
                exit repeat
            end if
        end repeat
        if marker is not "" then
            set AppleScript's text item delimiters to marker
            set afterMarker to text item 2 of u
            if (length of afterMarker) > 10 then set vid to text 1 thru 11 of afterMarker
        end if
    end try
    set AppleScript's text item delimiters to oldDelims
    return vid
end videoIdOf

on hostOf(u)
    set oldDelims to AppleScript's text item delimiters
    try
        set AppleScript's text item delimiters to "://"
        set parts to text items of u
        if (count of parts) < 2 then error "no scheme"
        set h to item 2 of parts
        set AppleScript's text item delimiters to "/"
        set h to text item 1 of h
        set AppleScript's text item delimiters to "@"
        set h to last text item of h
        set AppleScript's text item delimiters to ":"
        set h to text item 1 of h
        set AppleScript's text item delimiters to oldDelims
        return h
    on error
        set AppleScript's text item delimiters to oldDelims
        return ""
    end try
end hostOf

on matchesAny(h, domainList)
    repeat with d in domainList
        set d to d as text
        if h is d or h ends with ("." & d) then return true
    end repeat
    return false
end matchesAny

on isBlocked(u)
    set h to my hostOf(u)
    if h is "" then return false
    if my matchesAny(h, allowedDomains) then return false
    if (count of allowedVideos) > 0 and my matchesAny(h, {"youtube.com", "youtu.be"}) then
        set vid to my videoIdOf(u)
        if vid is not "" and allowedVideos contains vid then return false
    end if
    return my matchesAny(h, blockedDomains)
end isBlocked

with timeout of 3 seconds
    tell application id "com.google.Chrome"
        set closedCount to 0
        set videoURLs to {}
        repeat with w in windows
            set tabCount to count of tabs of w
            repeat with i from tabCount to 1 by -1
                try
                    set t to tab i of w
                    set u to URL of t
                    if u is not missing value and my isBlocked(u) then
                        if my matchesAny(my hostOf(u), {"youtube.com", "youtu.be"}) then set end of videoURLs to u
                        close t
                        set closedCount to closedCount + 1
                    end if
                end try
            end repeat
        end repeat
        set oldDelims to AppleScript's text item delimiters
        set AppleScript's text item delimiters to linefeed
        set reply to (closedCount as text) & linefeed & (videoURLs as text)
        set AppleScript's text item delimiters to oldDelims
        return reply
    end tell
end timeout
