#!/usr/bin/perl
# The independent side of the dBase round trips: Debian's XBase (libdbd-xbase-perl) reads
# and writes the tables, and XBase::Index reads the tags of an ".mdx". Text is converted
# between Windows-1252 and Unicode by Perl's Encode, answers and orders are JSON.
#
#   xbase.pl dump TABLE.dbf          the fields and every record (deleted ones marked)
#   xbase.pl index FILE.mdx          every tag with its keys (hex) and record numbers in order
#   xbase.pl create SPEC.json OUT.dbf   a table from {fields, records, production, ldid}
use strict;
use warnings;
use Encode qw(decode encode);
use JSON::PP;
use XBase;
use XBase::Index;

my $json = JSON::PP->new->utf8->canonical;
my $command = shift @ARGV // '';

if ($command eq 'dump') {
	my ($file) = @ARGV;
	# (XBase opens nothing when asked to open read-only.)
	my $table = XBase->new($file) or die XBase->errstr;
	my @names = $table->field_names;
	my @types = $table->field_types;
	my @lengths = $table->field_lengths;
	my @decimals = $table->field_decimals;
	my @fields = map { { name => $names[$_], type => $types[$_], length => $lengths[$_] + 0,
		decimals => $decimals[$_] + 0 } } 0 .. $#names;
	my @records;
	for my $i (0 .. $table->last_record) {
		my ($deleted, @values) = $table->get_record($i);
		die $table->errstr unless defined $deleted;
		for my $f (0 .. $#values) {
			next unless defined $values[$f];
			if ($types[$f] eq 'C') {
				my $v = $values[$f];
				$v =~ s/ +$//;
				$values[$f] = $v eq '' ? undef : decode('cp1252', $v);
			} elsif ($types[$f] eq 'D') {
				$values[$f] = sprintf('%08d', $values[$f]);
			} else {
				$values[$f] = $values[$f] + 0;
			}
		}
		push @records, { recno => $i + 1, deleted => $deleted ? JSON::PP::true : JSON::PP::false, values => \@values };
	}
	open my $fh, '<:raw', $file or die "$file: $!";
	read $fh, my $header, 32;
	close $fh;
	print $json->encode({ fields => \@fields, records => \@records,
		production => ord(substr($header, 28, 1)) == 1 ? JSON::PP::true : JSON::PP::false,
		ldid => ord(substr($header, 29, 1)) });
} elsif ($command eq 'index') {
	my ($file) = @ARGV;
	my $first = XBase::Index->new($file) or die XBase::Index->errstr;
	my @tags;
	for my $name ($first->tags) {
		my $index = XBase::Index->new($file, tag => $name) or die XBase::Index->errstr;
		$index->prepare_select;
		my @entries;
		while (my ($key, $recno) = $index->fetch) {
			push @entries, [unpack('H*', $key), $recno + 0];
		}
		push @tags, { name => $name, entries => \@entries };
	}
	print $json->encode({ tags => \@tags });
} elsif ($command eq 'create') {
	my ($specFile, $out) = @ARGV;
	open my $in, '<:raw', $specFile or die "$specFile: $!";
	my $spec = $json->decode(do { local $/; <$in> });
	close $in;
	my @fields = @{$spec->{fields}};
	# XBase adds ".dbf" to a name that lacks it in lower case: made under one, then renamed.
	my $made = "$out.making.dbf";
	unlink $out, $made;
	my $table = XBase->create(name => $made,
		field_names => [map { $_->{name} } @fields],
		field_types => [map { $_->{type} } @fields],
		field_lengths => [map { $_->{length} } @fields],
		field_decimals => [map { $_->{decimals} } @fields]) or die XBase->errstr;
	my $recno = 0;
	for my $record (@{$spec->{records}}) {
		my @values = @{$record->{values}};
		for my $f (0 .. $#fields) {
			$values[$f] = encode('cp1252', $values[$f]) if defined $values[$f] && $fields[$f]{type} eq 'C';
		}
		$table->set_record($recno, @values) or die $table->errstr;
		$table->delete_record($recno) if $record->{deleted};
		$recno++;
	}
	$table->close;
	rename $made, $out or die "$out: $!";
	# The header marks that XBase does not write itself: the production index and the
	# language driver.
	open my $fh, '+<:raw', $out or die "$out: $!";
	seek $fh, 28, 0;
	print $fh chr($spec->{production} ? 1 : 0), chr($spec->{ldid} // 0);
	close $fh;
} else {
	die "usage: xbase.pl dump TABLE | index MDX | create SPEC OUT\n";
}
