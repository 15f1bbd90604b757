// Dates as automation keeps them: days since 30 December 1899; before that day the fraction
// still counts forward from midnight (-1.25 is 29 December 1899, 6 AM).
#include "mfc/oleauto.h"
#include "mfc/wformat.h"

#include <cmath>
#include <cwctype>

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr long kDayOfEpoch = -25569;        // 30 December 1899 counted from 1 January 1970
constexpr double kFirstDate = -657434.0;    // 1 January 100
constexpr double kLastDate = 2958465.99999; // 31 December 9999

// Days from 1 January 1970 to the given day of the proleptic Gregorian calendar.
long daysFromCivil(long year, unsigned month, unsigned day) {
    // January and February count as months of the year before, so a leap day is the last day of
    // its shifted year and needs no special case in the sums below.
    year -= month <= 2;
    long era = (year >= 0 ? year : year - 399) / 400;
    unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // March is month 0 here, and the integer formula gives the days before each month: April,
    // month 1, gives 155 / 5 = 31.
    unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // The last constant makes 1 January 1970 day 0: it falls in era 4 on day 135080 of the era,
    // and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<long>(dayOfEra) - 719468;
}

// Inverse of daysFromCivil; both must keep the same shift and the same March-based months.
void civilFromDays(long days, long& year, unsigned& month, unsigned& day) {
    days += 719468;
    long era = (days >= 0 ? days : days - 146096) / 146097;
    unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Takes the leap days passed so far out of the count before dividing. Day 1460, a 29 February,
    // gives (1460 - 1) / 365 = 3; without the correction it would land in year 4.
    unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    unsigned mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<long>(yearOfEra) + era * 400 + (month <= 2);
}

bool isLeap(long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned daysInMonth(long year, unsigned month) {
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// Splits a date into whole days from the epoch and seconds of the day, rounded to a second.
void splitDate(DATE date, long& days, long& seconds) {
    // Truncating toward zero keeps the sign on the days, and the absolute fraction is the time:
    // -2.5 gives day -2 and 43200 seconds, while -0.5 and 0.5 both give noon of day 0.
    double whole = std::trunc(date);
    seconds = std::lround(std::fabs(date - whole) * kSecondsPerDay);
    days = static_cast<long>(whole);
    if (seconds >= static_cast<long>(kSecondsPerDay)) {
        seconds = 0;
        days += date < 0 ? -1 : 1;
    }
}

// Cursor over zero-terminated text. A read that fails leaves p where it was, but reads that
// succeeded before it stay consumed, so a caller trying another format must restore p itself.
struct Reader {
    const wchar_t* p;

    void skipBlanks() {
        while (*p == L' ' || *p == L'\t') {
            ++p;
        }
    }
    bool number(int& value, int maxDigits) {
        int digits = 0;
        value = 0;
        while (digits < maxDigits && std::iswdigit(static_cast<wint_t>(*p))) {
            value = value * 10 + (*p++ - L'0');
            ++digits;
        }
        return digits > 0;
    }
    bool take(wchar_t c) {
        if (*p != c) {
            return false;
        }
        ++p;
        return true;
    }
    // word must be in upper case, since only the text is folded. The terminator matches no letter,
    // so the scan stops at the end of a short text.
    bool takeWord(const wchar_t* word) {
        const wchar_t* q = p;
        for (; *word; ++word, ++q) {
            if (std::towupper(static_cast<wint_t>(*q)) != static_cast<wint_t>(*word)) {
                return false;
            }
        }
        p = q;
        return true;
    }
};

// h:mm[:ss] with an optional AM or PM.
bool readTime(Reader& in, int& hour, int& minute, int& second) {
    second = 0;
    if (!in.number(hour, 2) || !in.take(L':') || !in.number(minute, 2)) {
        return false;
    }
    if (in.take(L':') && !in.number(second, 2)) {
        return false;
    }
    in.skipBlanks();
    bool pm = in.takeWord(L"PM");
    bool am = !pm && in.takeWord(L"AM");
    if (am || pm) {
        if (hour < 1 || hour > 12) {
            return false;
        }
        // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    return hour < 24 && minute < 60 && second < 60;
}

int fullYear(int year, int digits) {
    if (digits > 2) {
        return year;
    }
    return year < 30 ? 2000 + year : 1900 + year;
}

} // namespace

INT SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date) {
    // The month is checked before daysInMonth uses it as a table index, so this order matters. The
    // weekday and milliseconds are ignored.
    if (!time || !date || time->wYear < 100 || time->wYear > 9999 || time->wMonth < 1 ||
        time->wMonth > 12 || time->wDay < 1 ||
        time->wDay > daysInMonth(time->wYear, time->wMonth) || time->wHour > 23 ||
        time->wMinute > 59 || time->wSecond > 59) {
        return FALSE;
    }
    long days = daysFromCivil(time->wYear, time->wMonth, time->wDay) - kDayOfEpoch;
    // The fraction always moves away from zero: noon on 28 December 1899 is -2 - 0.5 = -2.5.
    double fraction =
        (time->wHour * 3600.0 + time->wMinute * 60.0 + time->wSecond) / kSecondsPerDay;
    *date = days < 0 ? days - fraction : days + fraction;
    return TRUE;
}

INT VariantTimeToSystemTime(DATE date, SYSTEMTIME* time) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!time || !(date >= kFirstDate && date <= kLastDate)) {
        return FALSE;
    }
    long days = 0;
    long seconds = 0;
    splitDate(date, days, seconds);
    long year = 0;
    unsigned month = 0;
    unsigned day = 0;
    long absolute = days + kDayOfEpoch;
    civilFromDays(absolute, year, month, day);
    // 1 January 1970 was a Thursday; Sunday is 0.
    long weekday = ((absolute % 7) + 7 + 4) % 7;
    *time = SYSTEMTIME{static_cast<WORD>(year),           static_cast<WORD>(month),
                       static_cast<WORD>(weekday),        static_cast<WORD>(day),
                       static_cast<WORD>(seconds / 3600), static_cast<WORD>(seconds / 60 % 60),
                       static_cast<WORD>(seconds % 60),   0};
    return TRUE;
}

CString qvDateToText(DATE date) {
    SYSTEMTIME t;
    if (!VariantTimeToSystemTime(date, &t)) {
        return CString();
    }
    long days = 0;
    long seconds = 0;
    splitDate(date, days, seconds);
    CString text;
    // Day 0 is left out only when there is a time to show: 0.5 gives "12:00:00 PM", 0 gives
    // "12/30/1899".
    if (days != 0 || seconds == 0) {
        text.Format(L"%u/%u/%u", t.wMonth, t.wDay, t.wYear);
    }
    if (seconds != 0) {
        int hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
        text.AppendFormat(L"%s%d:%02u:%02u %s", text.IsEmpty() ? L"" : L" ", hour12, t.wMinute,
                          t.wSecond, t.wHour < 12 ? L"AM" : L"PM");
    }
    return text;
}

bool qvTextToDate(const wchar_t* text, DATE& date) {
    if (!text) {
        return false;
    }
    Reader in{text};
    in.skipBlanks();
    // Day 0 is the default, so a time without a date yields just its fraction.
    SYSTEMTIME t{1899, 12, 0, 30, 0, 0, 0, 0};
    int year = 0;
    int month = 0;
    int day = 0;
    const wchar_t* start = in.p;
    bool haveDate = false;
    // Exactly four digits and a dash select the year-first form; after that a bad month or day
    // fails at once instead of trying the other form.
    if (in.number(year, 4) && in.p - start == 4 && in.take(L'-')) {
        haveDate = in.number(month, 2) && in.take(L'-') && in.number(day, 2);
        if (!haveDate) {
            return false;
        }
        in.take(L'T');
    } else {
        in.p = start;
        int first = 0;
        if (in.number(first, 2) && in.take(L'/')) {
            month = first;
            const wchar_t* yearStart = nullptr;
            // The comma expression notes where the year begins, so that fullYear can tell "25",
            // meaning 2025, from a year written with more digits.
            haveDate = in.number(day, 2) && in.take(L'/') && (yearStart = in.p, in.number(year, 4));
            if (!haveDate) {
                return false;
            }
            year = fullYear(year, static_cast<int>(in.p - yearStart));
        } else {
            // For "10:30" the 10 has been consumed by now, so the cursor goes back for readTime to
            // see the hour.
            in.p = start;
        }
    }
    if (haveDate) {
        if (month < 1 || month > 12) {
            return false;
        }
        t.wYear = static_cast<WORD>(year);
        t.wMonth = static_cast<WORD>(month);
        t.wDay = static_cast<WORD>(day);
    }
    in.skipBlanks();
    if (*in.p) {
        int hour = 0;
        int minute = 0;
        int second = 0;
        if (!readTime(in, hour, minute, second)) {
            return false;
        }
        t.wHour = static_cast<WORD>(hour);
        t.wMinute = static_cast<WORD>(minute);
        t.wSecond = static_cast<WORD>(second);
        in.skipBlanks();
    } else if (!haveDate) {
        return false;
    }
    // Trailing text is refused before the conversion runs, so date is written only on success. The
    // conversion also rejects days such as 31 April.
    return *in.p == 0 && SystemTimeToVariantTime(&t, &date);
}
