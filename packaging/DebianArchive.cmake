# Run by CPack on the finished Debian package, before it is copied out (CPACK_POST_BUILD_SCRIPTS):
# CPack gives the three members of the package's ar archive (debian-binary, control.tar.gz,
# data.tar.gz) the modes of the files it wrote them from, which follow the umask. Debian's own
# tools write 0644 for each; so does this, in the members' headers, in place. Perl is part of
# every Debian system (perl-base is essential).
set(fix_modes [==[
use strict;
my ($deb) = @ARGV;
open(my $f, '+<:raw', $deb) or die "$deb: $!\n";
my $magic = '';
read($f, $magic, 8);
$magic eq "!<arch>\n" or die "$deb: no ar archive\n";
my $at = 8;
while (1) {
    seek($f, $at, 0) or die "$deb: $!\n";
    my $header = '';
    my $n = read($f, $header, 60) // die "$deb: $!\n";
    last if $n == 0;
    $n == 60 && substr($header, 58, 2) eq "`\n" or die "$deb: broken member header at $at\n";
    # The header: name 16, time 12, owner 6, group 6, mode 8 (octal), size 10, magic 2.
    seek($f, $at + 40, 0) or die "$deb: $!\n";
    print $f sprintf('%-8s', '100644') or die "$deb: $!\n";
    my $size = substr($header, 48, 10) + 0;
    $at += 60 + $size + ($size % 2);
}
close($f) or die "$deb: $!\n";
]==])
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.deb$")
        execute_process(COMMAND perl -e "${fix_modes}" "${package}" RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "could not set the modes of the members of ${package}")
        endif()
    endif()
endforeach()
