# The files that an installed package (or both) must hold, below the root
# given; everything under /usr. Usage: expect_package_files ROOT ZSH_DIR
expect_package_files() {
    local root=$1 zsh_dir=$2 f
    for f in bin/quillfold bin/tintswap share/man/man1/quillfold.1* share/man/man1/tintswap.1* \
             share/bash-completion/completions/quillfold share/bash-completion/completions/tintswap \
             "$zsh_dir/_quillfold" "$zsh_dir/_tintswap" \
             share/fish/vendor_completions.d/quillfold.fish share/fish/vendor_completions.d/tintswap.fish \
             share/doc/quillfold/README.md* share/doc/quillfold/docs/quillfold-menu.png; do
        # shellcheck disable=SC2086 # the man pages and README may be compressed
        expect_file "$(echo "$root"/usr/$f)"
    done
    [ ! -e "$root/usr/local" ] || fail "something is under /usr/local: $(find "$root/usr/local" | head -3)"
    local outside
    outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
    expect_eq "top-level entries other than usr" "$outside" ""
}
